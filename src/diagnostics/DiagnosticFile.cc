/*
 * Creates a diagnostic file under the requested name or, if that name is taken, under the name
 * with "-1" up to "-99" appended to the file name. It stops at the first file created or at a hard
 * failure.
 */
#include "diagnostics/DiagnosticFile.h"

#include <string>

namespace qel {

DiagnosticFile createDiagnosticFile(port::OutputFile& file, const FilePath& name) {
  DiagnosticFile result;
  result.path = name.fullPath();
  for (int suffix = 0; suffix <= kMaxDiagnosticFileSuffix; ++suffix) {
    FilePath candidate = name;
    if (suffix > 0) {
      // The suffix goes on the file name, not the extension, so "log.xml" becomes "log-1.xml".
      candidate.setFname((name.fname() + "-" + std::to_string(suffix).c_str()).cStr());
    }
    const MString path = candidate.fullPath();
    const port::OutputFile::Created outcome = file.create(path.cStr());
    if (outcome == port::OutputFile::Created::kYes) {
      result.created = true;
      result.path = path;
      result.error = 0;
      return result;
    }
    result.error = file.createError();
    // Any other outcome that is not kYes moves on to the next suffix, keeping the latest error.
    if (outcome == port::OutputFile::Created::kFailed) {
      break;
    }
  }
  return result;
}

}  // namespace qel

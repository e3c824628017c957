/*
 * Writes the heading shared by object reports: a blank line, the object type, a hyphen rule ending
 * at column 75, then the title if any.
 */
#include "process/ReportLayout.h"

#include <ostream>
#include <string>

namespace qel {

void writeReportHeader(const char* type, const char* title, int indent, std::ostream& out) {
  constexpr int kRuleEnd = 75;
  const std::string pad(indent > 0 ? static_cast<std::size_t>(indent) : 0, ' ');
  // Indent 4 gives 71 hyphens, indent 80 gives none, and a negative indent counts as 0, giving 75.
  const int rule = indent < kRuleEnd ? kRuleEnd - (indent > 0 ? indent : 0) : 0;
  out << '\n' << pad << "Object type: " << type << '\n';
  out << pad << std::string(static_cast<std::size_t>(rule), '-') << '\n';
  if (title != nullptr && *title != '\0') out << pad << title << '\n';
}

}  // namespace qel

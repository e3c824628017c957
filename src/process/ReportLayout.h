// The header every object report starts with.
#ifndef QEL_PROCESS_REPORTLAYOUT_H_
#define QEL_PROCESS_REPORTLAYOUT_H_

#include <iosfwd>

namespace qel {

// A line break; then, indented by indent blanks: "Object type: " and the
// type, a rule of 75 - indent hyphens (none from indent 75 on), and the
// title on a line of its own when it is not empty.
void writeReportHeader(const char* type, const char* title, int indent, std::ostream& out);

}  // namespace qel

#endif  // QEL_PROCESS_REPORTLAYOUT_H_

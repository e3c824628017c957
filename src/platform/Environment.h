// The process environment.
#ifndef QEL_PLATFORM_ENVIRONMENT_H_
#define QEL_PLATFORM_ENVIRONMENT_H_

#include <string>
#include <vector>

namespace qel::port {

// Every variable of the process environment as "NAME=value", in the
// environment's own order.
std::vector<std::string> environmentEntries();

// The value of the variable `name` in the runtime's copy of the process
// environment (an empty value included), or null when it is unset or name is
// null. The pointer belongs to the runtime and stays valid only until the
// environment changes: copy it at once.
const char* environmentValue(const char* name);

// Whether variable names are the same whatever the case of their letters
// ("Path" and "PATH" on Windows). An environment block passed to a child is
// then also sorted by name without regard to case, as Windows expects.
bool environmentNamesIgnoreCase();

}  // namespace qel::port

#endif  // QEL_PLATFORM_ENVIRONMENT_H_

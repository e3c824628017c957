// The user's locale, as the message tables choose their language.
#ifndef QEL_PLATFORM_USERLOCALE_H_
#define QEL_PLATFORM_USERLOCALE_H_

#include <string>

namespace qel::port {

// The name of the locale that selects message texts, after the process has
// been switched to the user's default locale in every category (done once
// per process, on the first call). POSIX: the LC_MESSAGES name, such as
// "de_DE.UTF-8@euro"; Windows: the runtime's name, such as
// "German_Germany.1252". Empty when the runtime gives no name.
std::string messagesLocaleName();

}  // namespace qel::port

#endif  // QEL_PLATFORM_USERLOCALE_H_

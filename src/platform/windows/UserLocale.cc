#include "platform/UserLocale.h"

#include <clocale>
#include <mutex>

namespace qel::port {

std::string messagesLocaleName() {
  // setlocale changes process-wide state other threads may be reading:
  // switching once keeps that to a single moment.
  static std::once_flag switched;
  std::call_once(switched, [] { std::setlocale(LC_ALL, ""); });
  // The runtime has no LC_MESSAGES; the character category names the
  // user's language and code page ("German_Germany.1252").
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  return name != nullptr ? std::string(name) : std::string();
}

}  // namespace qel::port

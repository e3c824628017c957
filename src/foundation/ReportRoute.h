// ReportRoute: hands the library's console reports to its host instead of
// the standard streams.
//
// Three writers print to the console by default: error reports (LogError,
// standard output), assertion reports (qelTerminate, standard error) and
// trace lines (Debug, standard error). While the route is on, each of them
// passes its text to offer() instead and writes nothing; a report that goes
// to a file (the XML log, the trace file) is not affected.
//
// The host is the Java binding: it wraps every call from Java in a HostCall
// and, when the outermost one ends, takes the reports queued during it and
// hands them to Java on that same thread. Nothing here calls out while a
// library lock is held, since reports are only queued.
//
// A report made on a thread that is not inside a call from the host (a C++
// program's own thread) cannot be handed over there. It waits in a
// process-wide queue that the next host call on any thread delivers first.
// Both queues are bounded (kThreadLimit, kProcessLimit reports): beyond that
// reports are counted, not kept, and the next delivery says how many were
// dropped.
//
// Thread safety: every function may be called from any thread.
#ifndef QEL_FOUNDATION_REPORTROUTE_H_
#define QEL_FOUNDATION_REPORTROUTE_H_

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace qel {

enum class ReportKind : int {
  kError = 0,      // LogError: a failure of the library or of a system call
  kAssertion = 1,  // qelTerminate: a contract violation
  kTrace = 2,      // Debug: one trace line
};

struct Report {
  ReportKind kind;
  std::string text;
};

constexpr std::size_t kThreadLimit = 1024;
constexpr std::size_t kProcessLimit = 256;

namespace detail {
extern std::atomic<bool> gToHost;
extern std::atomic<bool> gProcessWaiting;
void enterHostCall();
void leaveHostCall();
bool outermostThreadWaiting();
}  // namespace detail

void setReportsToHost(bool on);
inline bool reportsToHost() { return detail::gToHost.load(std::memory_order_relaxed); }

// While the route is on: queues the report and returns true (the caller
// writes nothing). Off: returns false.
bool offerReport(ReportKind kind, std::string text);

// Marks the calling thread as inside a call from the host for its lifetime.
// Nests. While the route is off it costs two relaxed loads and no
// thread-local access: a call that starts with the route off is not
// counted, and a report it makes after another thread switched the route on
// waits in the process-wide queue, which the call itself then delivers.
class HostCall {
 public:
  HostCall() : counted_(reportsToHost()) {
    if (counted_) detail::enterHostCall();
  }
  ~HostCall() {
    if (counted_) detail::leaveHostCall();
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  // True when reports wait for this call: process-wide ones, or, for the
  // outermost call of the thread, its own.
  bool outermostWithReports() const {
    return detail::gProcessWaiting.load(std::memory_order_acquire) ||
           (counted_ && detail::outermostThreadWaiting());
  }

 private:
  bool counted_;
};

// The reports waiting for the calling thread: the process-wide ones first,
// then its own, each in the order made. A note of how many were dropped
// comes where they were lost.
std::vector<Report> takeReports();

}  // namespace qel

#endif  // QEL_FOUNDATION_REPORTROUTE_H_

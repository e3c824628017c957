#include "foundation/ReportRoute.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace qel {

namespace detail {

std::atomic<bool> gToHost{false};
std::atomic<bool> gProcessWaiting{false};

}  // namespace detail

using detail::gProcessWaiting;
using detail::gToHost;

namespace {

// A bounded queue that counts what it could not keep.
struct Queue {
  std::vector<Report> reports;
  std::size_t dropped = 0;

  void add(ReportKind kind, std::string text, std::size_t limit) {
    if (reports.size() < limit) {
      reports.push_back(Report{kind, std::move(text)});
    } else {
      ++dropped;
    }
  }

  void moveTo(std::vector<Report>& out) {
    for (Report& r : reports) out.push_back(std::move(r));
    reports.clear();
    if (dropped != 0) {
      out.push_back(Report{ReportKind::kError, std::to_string(dropped) +
                                                   " more reports were made than could be kept "
                                                   "and are lost"});
      dropped = 0;
    }
  }

  bool empty() const { return reports.empty() && dropped == 0; }
};

// Plain thread-locals (no constructor) for the depth and the flag: read on
// every host call.
thread_local int tDepth = 0;
thread_local bool tWaiting = false;

Queue& threadQueue() {
  thread_local Queue q;
  return q;
}

// Never destroyed: a report may be made while the process exits.
struct ProcessQueue {
  std::mutex mutex;
  Queue queue;  // guarded by mutex
};

ProcessQueue& processQueue() {
  static auto* q = new ProcessQueue();
  return *q;
}

}  // namespace

void setReportsToHost(bool on) { gToHost.store(on, std::memory_order_relaxed); }

bool offerReport(ReportKind kind, std::string text) {
  if (!reportsToHost()) return false;
  try {
    if (tDepth > 0) {
      threadQueue().add(kind, std::move(text), kThreadLimit);
      tWaiting = true;
    } else {
      ProcessQueue& p = processQueue();
      std::lock_guard<std::mutex> hold(p.mutex);
      p.queue.add(kind, std::move(text), kProcessLimit);
      gProcessWaiting.store(true, std::memory_order_release);
    }
  } catch (...) {
    // Out of memory: the report is lost, but it still must not reach the
    // console the host asked to keep clear.
  }
  return true;
}

void detail::enterHostCall() { ++tDepth; }

void detail::leaveHostCall() { --tDepth; }

bool detail::outermostThreadWaiting() { return tDepth == 1 && tWaiting; }

std::vector<Report> takeReports() {
  std::vector<Report> out;
  if (gProcessWaiting.load(std::memory_order_acquire)) {
    ProcessQueue& p = processQueue();
    std::lock_guard<std::mutex> hold(p.mutex);
    p.queue.moveTo(out);
    gProcessWaiting.store(false, std::memory_order_relaxed);
  }
  if (tWaiting) {
    threadQueue().moveTo(out);
    tWaiting = false;
  }
  return out;
}

}  // namespace qel

// The C library functions that the shipped libqelNative.so binds, held to the
// oldest glibc we promise to load on (2.17, x86_64).
//
// The library is linked on a current system, whose glibc gives many old
// functions new symbol versions (pthread_once@GLIBC_2.34, stat@GLIBC_2.33,
// pow@GLIBC_2.29) and offers functions an old loader has never heard of.
// The link passes --wrap=NAME for each of them (src/jni/CMakeLists.txt), so
// every reference, ours and those of the static C++ runtime alike, lands on
// __wrap_NAME here, which either
//  - calls the same function under its original version (.symver pins the
//    reference; the old version stays exported by every later glibc), or
//  - does the work itself with raw system calls where no old version exists.
// A test (tests/portable-library-checks.sh) fails on any GLIBC_ version above
// 2.17 in the dynamic symbol table, so a new reference shows up at once.
#include <features.h>  // defines __GLIBC__

#if defined(__GLIBC__) && defined(__x86_64__)

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The pre-2.34 pthread functions lived in libpthread.so.0 and the dl functions
// in libdl.so.2; the link keeps both as NEEDED, so an old loader finds them
// there and a new one finds them in libc.
#define QEL_PIN(local, name, version) __asm__(".symver " #local "," #name "@" version)

// The linker fixes the names __wrap_NAME; the addresses below come from the
// program headers as integers.
// NOLINTBEGIN(bugprone-reserved-identifier,performance-no-int-to-ptr)
extern "C" {

int qel_pthread_once(pthread_once_t*, void (*)());
int qel_pthread_key_create(pthread_key_t*, void (*)(void*));
int qel_pthread_mutexattr_init(pthread_mutexattr_t*);
int qel_pthread_mutexattr_destroy(pthread_mutexattr_t*);
int qel_pthread_mutexattr_settype(pthread_mutexattr_t*, int);
int qel_pthread_mutex_trylock(pthread_mutex_t*);
double qel_pow(double, double);
void* qel_dlopen(const char*, int);
void* qel_dlsym(void*, const char*);
char* qel_dlerror();
int qel_dlclose(void*);
int qel_dladdr1(const void*, Dl_info*, void**, int);
void* qel_pthread_getspecific(pthread_key_t);
int qel_pthread_setspecific(pthread_key_t, const void*);
int qel_pthread_sigmask(int, const sigset_t*, sigset_t*);
QEL_PIN(qel_pthread_once, pthread_once, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_key_create, __pthread_key_create, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_mutexattr_init, pthread_mutexattr_init, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_mutexattr_destroy, pthread_mutexattr_destroy, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_mutexattr_settype, pthread_mutexattr_settype, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_mutex_trylock, pthread_mutex_trylock, "GLIBC_2.2.5");
QEL_PIN(qel_pow, pow, "GLIBC_2.2.5");
QEL_PIN(qel_dlopen, dlopen, "GLIBC_2.2.5");
QEL_PIN(qel_dlsym, dlsym, "GLIBC_2.2.5");
QEL_PIN(qel_dlerror, dlerror, "GLIBC_2.2.5");
QEL_PIN(qel_dlclose, dlclose, "GLIBC_2.2.5");
QEL_PIN(qel_dladdr1, dladdr1, "GLIBC_2.3.3");
QEL_PIN(qel_pthread_getspecific, pthread_getspecific, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_setspecific, pthread_setspecific, "GLIBC_2.2.5");
QEL_PIN(qel_pthread_sigmask, pthread_sigmask, "GLIBC_2.2.5");

int __wrap_pthread_once(pthread_once_t* once, void (*init)()) {
  return qel_pthread_once(once, init);
}
// libgcc and libstdc++ test this weak reference to learn whether threads exist.
int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  return qel_pthread_key_create(key, destructor);
}
int __wrap_pthread_mutexattr_init(pthread_mutexattr_t* a) { return qel_pthread_mutexattr_init(a); }
int __wrap_pthread_mutexattr_destroy(pthread_mutexattr_t* a) {
  return qel_pthread_mutexattr_destroy(a);
}
int __wrap_pthread_mutexattr_settype(pthread_mutexattr_t* a, int type) {
  return qel_pthread_mutexattr_settype(a, type);
}
int __wrap_pthread_mutex_trylock(pthread_mutex_t* m) { return qel_pthread_mutex_trylock(m); }
int __wrap_pthread_sigmask(int how, const sigset_t* set, sigset_t* old) {
  return qel_pthread_sigmask(how, set, old);
}
double __wrap_pow(double x, double y) { return qel_pow(x, y); }
void* __wrap_dlopen(const char* file, int mode) { return qel_dlopen(file, mode); }
void* __wrap_dlsym(void* handle, const char* name) { return qel_dlsym(handle, name); }
char* __wrap_dlerror() { return qel_dlerror(); }
int __wrap_dlclose(void* handle) { return qel_dlclose(handle); }

// stat and fstat were inline wrappers of __xstat before 2.33; the kernel's
// x86_64 struct stat is glibc's, so the system calls fill it directly.
int __wrap_stat(const char* path, struct stat* st) {
  return static_cast<int>(syscall(SYS_stat, path, st));
}
int __wrap_fstat(int fd, struct stat* st) { return static_cast<int>(syscall(SYS_fstat, fd, st)); }

// getrandom (2.25) is the system call itself.
ssize_t __wrap_getrandom(void* buf, std::size_t n, unsigned int flags) {
  return syscall(SYS_getrandom, buf, n, flags);
}

// getentropy (2.25): at most 256 bytes, all or nothing.
int __wrap_getentropy(void* buf, std::size_t n) {
  if (n > 256) {
    errno = EIO;
    return -1;
  }
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    const long got = syscall(SYS_getrandom, p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return 0;
}

// arc4random (2.36) cannot fail: kernels without getrandom (before 3.17) are
// served from /dev/urandom, and with no randomness at all the process stops,
// as glibc's own does.
std::uint32_t __wrap_arc4random() {
  std::uint32_t value = 0;
  if (__wrap_getentropy(&value, sizeof value) == 0) return value;
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t got = read(fd, &value, sizeof value);
    close(fd);
    if (got == static_cast<ssize_t>(sizeof value)) return value;
  }
  std::abort();
}

// explicit_bzero (2.25): stores through a volatile pointer are never dropped.
void __wrap_explicit_bzero(void* p, std::size_t n) {
  volatile unsigned char* bytes = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
}

// __libc_single_threaded (2.32) lets the C++ runtime skip atomic reference
// counts in a process that has one thread. Inside a JVM there are always
// several: 0 is the true answer, and the one older runtimes assumed.
char __wrap___libc_single_threaded = 0;

// __cxa_thread_atexit_impl (2.18) runs the destructors of thread_local
// objects when their thread ends. glibc 2.17 lacks it: there the destructors
// are registered with a thread-specific key of our own instead.
namespace {

struct ThreadExit {
  void (*destructor)(void*);
  void* object;
  ThreadExit* next;
};

pthread_key_t gExitKey;
pthread_once_t gExitKeyOnce = PTHREAD_ONCE_INIT;
bool gExitKeyMade = false;

// The key's destructor: when a destructor registers another, the key holds it
// again and the thread library calls this once more.
void runThreadExits(void* head) {
  for (auto* e = static_cast<ThreadExit*>(head); e != nullptr;) {
    ThreadExit* next = e->next;
    e->destructor(e->object);
    std::free(e);
    e = next;
  }
}

void makeExitKey() { gExitKeyMade = qel_pthread_key_create(&gExitKey, runThreadExits) == 0; }

using ThreadAtExit = int (*)(void (*)(void*), void*, void*);

ThreadAtExit systemThreadAtExit() {
  static const auto fn =
      reinterpret_cast<ThreadAtExit>(qel_dlsym(RTLD_DEFAULT, "__cxa_thread_atexit_impl"));
  return fn;
}

}  // namespace

int __wrap___cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso) {
  if (ThreadAtExit fn = systemThreadAtExit()) return fn(destructor, object, dso);
  qel_pthread_once(&gExitKeyOnce, makeExitKey);
  if (!gExitKeyMade) return -1;
  auto* e = static_cast<ThreadExit*>(std::malloc(sizeof(ThreadExit)));
  if (e == nullptr) return -1;
  e->destructor = destructor;
  e->object = object;
  e->next = static_cast<ThreadExit*>(qel_pthread_getspecific(gExitKey));
  // Later registrations are destroyed first, as with the system's.
  if (qel_pthread_setspecific(gExitKey, e) != 0) {
    std::free(e);
    return -1;
  }
  return 0;  // NOLINT(clang-analyzer-unix.Malloc): the thread's key owns e now
}

#ifdef DLFO_STRUCT_HAS_EH_DBASE
// _dl_find_object (2.35) is how the unwinder finds the unwind tables of the
// object a return address lies in; the unwinder linked in has no other way.
// Answered from dl_iterate_phdr, which every glibc has.
namespace {

struct FindObject {
  std::uintptr_t pc;
  dl_find_object* result;
  bool found;
};

int visitObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<FindObject*>(data);
  std::uintptr_t low = UINTPTR_MAX;
  std::uintptr_t high = 0;
  bool inside = false;
  void* ehFrame = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) {
      const std::uintptr_t end = start + ph.p_memsz;
      if (start < low) low = start;
      if (end > high) high = end;
      if (search->pc >= start && search->pc < end) inside = true;
    } else if (ph.p_type == PT_GNU_EH_FRAME) {
      ehFrame = reinterpret_cast<void*>(start);
    }
  }
  if (!inside) return 0;
  search->result->dlfo_flags = 0;
  search->result->dlfo_map_start = reinterpret_cast<void*>(low);
  search->result->dlfo_map_end = reinterpret_cast<void*>(high);
  search->result->dlfo_eh_frame = ehFrame;
#if DLFO_STRUCT_HAS_EH_DBASE
  search->result->dlfo_eh_dbase = nullptr;
#endif
  search->found = true;
  return 1;
}

}  // namespace

int __wrap__dl_find_object(void* pc, dl_find_object* result) {
  FindObject search{reinterpret_cast<std::uintptr_t>(pc), result, false};
  dl_iterate_phdr(visitObject, &search);
  if (!search.found) return -1;
  Dl_info info{};
  void* map = nullptr;
  if (qel_dladdr1(pc, &info, &map, RTLD_DL_LINKMAP) == 0 || map == nullptr) return -1;
  result->dlfo_link_map = static_cast<link_map*>(map);
  return 0;
}
#endif

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,performance-no-int-to-ptr)

#endif

// Symbol visibility for the exported foundation interface.
//
// The shared library is built with hidden visibility by default; only the JNI
// entry points and the classes marked QEL_EXPORT are visible to its users.
#ifndef QELLIB_QELEXPORT_H_
#define QELLIB_QELEXPORT_H_

#if defined(_WIN32)
#if defined(QEL_BUILDING_LIBRARY)
#define QEL_EXPORT __declspec(dllexport)
#else
#define QEL_EXPORT __declspec(dllimport)
#endif
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif

#endif  // QELLIB_QELEXPORT_H_

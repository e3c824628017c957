// Symbol visibility for the exported foundation interface.
//
// The shared library is built with hidden visibility by default; only the JNI
// entry points and the classes marked QEL_EXPORT are visible to its users.
#ifndef QELLIB_QELEXPORT_H_
#define QELLIB_QELEXPORT_H_

#if defined(QEL_EXPORT)
// Given by the build: the Windows DLL takes its export list from a
// module-definition file made from the same patterns as the ELF version
// script, and marks nothing itself.
#elif defined(_WIN32)
#if defined(QEL_BUILDING_LIBRARY)
#define QEL_EXPORT __declspec(dllexport)
#else
#define QEL_EXPORT __declspec(dllimport)
#endif
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif

#endif  // QELLIB_QELEXPORT_H_

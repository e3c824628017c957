/* The machine-dependent part of the JNI headers for Windows, for building
   the JNI library with a cross compiler: the JDK on the build machine ships
   only its own platform's jni_md.h. The definitions are the ones every
   Windows JVM expects: exported __stdcall entry points (the same as the
   default convention on 64-bit Windows), a 32-bit jint and a 64-bit jlong. */
#ifndef _JAVASOFT_JNI_MD_H_
#define _JAVASOFT_JNI_MD_H_

#ifndef JNIEXPORT
#define JNIEXPORT __declspec(dllexport)
#endif
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

/* long is 32 bits wide on Windows in both widths of the architecture. */
typedef long jint;
typedef __int64 jlong;
typedef signed char jbyte;

#endif /* !_JAVASOFT_JNI_MD_H_ */

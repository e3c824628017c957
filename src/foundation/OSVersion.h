// OSVersion: the major version of the running operating system.
//
// The system is asked once per process: the first construction that gets an
// answer records it, and every later object reads the record. While no query
// has succeeded the major version reads 0 and each construction asks again.
// On Linux the version is the kernel's (6 for "6.1.0-18-amd64").
//
// Any thread may construct and read; the record is written with atomics, and
// racing first queries write the same values.
#ifndef QEL_FOUNDATION_OSVERSION_H_
#define QEL_FOUNDATION_OSVERSION_H_

class OSVersion {
 public:
  // Queries the system unless an earlier object already has.
  OSVersion();
  virtual ~OSVersion();

  // The recorded major version; 0 while no query has succeeded.
  int majorVersion() const;
  // The recorded minor version; 0 while no query has succeeded.
  int minorVersion() const;
};

#endif  // QEL_FOUNDATION_OSVERSION_H_

// The process-wide diagnostic switches and where they come from.
//
// All start off. When the library loads, the environment can switch them:
//   QEL_TRACE=1          trace on (Debug)
//   QEL_TRACE_TO_FILE=1  trace lines into a trace file in the log directory
//   QEL_LOG_TO_FILE=1    error reports into the XML log instead of stdout
//   QEL_BRIEF_CONSOLE=1  error reports on stdout without time and origin
//   QEL_APP_NAME=name    the application name in the XML log's file name
// A switch is on for 1, true, yes or on (any case), off for anything else.
// QEL_APP_NAME is read when the error log is first used.
// Programs change them later through Debug and LogError's setters (from
// Java: com.corvane.core.util.jni.NativeSettings).
#ifndef QEL_DIAGNOSTICS_DIAGNOSTICSWITCHES_H_
#define QEL_DIAGNOSTICS_DIAGNOSTICSWITCHES_H_

namespace qel {

// Reads the switch variables above and sets the switches they name; a
// variable that is not set leaves its switch as it is. Runs once at load
// (the switches are atomics, safe to set before any other static object is
// built).
void applyDiagnosticEnvironment();

// The reading of one switch variable's value: 1, 0, or -1 when unset (null).
int switchValue(const char* value);

}  // namespace qel

#endif  // QEL_DIAGNOSTICS_DIAGNOSTICSWITCHES_H_

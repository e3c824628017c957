package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.api.Test;

class NativeOSEnvTest {
  @Test
  void readsTheProcessEnvironment() {
    assertEquals(System.getenv("PATH"), NativeOSEnv.getNativeOSEnv("PATH"));
    assertEquals(System.getenv("PATH"), NativeOSEnv.getNativeOSEnv("%PATH%"));
  }

  @Test
  void nullUnsetAndEmptyGiveNull() {
    assertNull(NativeOSEnv.getNativeOSEnv(null));
    assertNull(NativeOSEnv.getNativeOSEnv("QEL_SURELY_NOT_SET_ANYWHERE"));
    assertNull(NativeOSEnv.getNativeOSEnv(""));
    assertNull(NativeOSEnv.getNativeOSEnv("QEL_TEST_EMPTY"));
  }

  @Test
  void bytesThatAreNotUtf8ReachJavaAsReplacementCharacters() {
    // Set by the test runner: "ok" followed by the byte 0xFF.
    String v = NativeOSEnv.getNativeOSEnv("QEL_TEST_BAD_BYTES");
    if (v != null) {
      assertEquals("ok\uFFFD", v);
    }
  }
}

package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.function.BooleanSupplier;
import java.util.function.Consumer;
import org.junit.jupiter.api.Test;

/** The switches are process-wide: every test puts back what it found. */
class NativeSettingsTest {
  private static final String NON_ASCII = "Gr\u00fc\u00dfe \uD834\uDD1E";

  private static void assertRoundTrips(String what, Consumer<Boolean> set, BooleanSupplier get) {
    boolean before = get.getAsBoolean();
    try {
      for (boolean on : new boolean[] {true, false, true}) {
        set.accept(on);
        assertEquals(on, get.getAsBoolean(), what);
      }
    } finally {
      set.accept(before);
    }
  }

  @Test
  void switchesRoundTrip() {
    assertRoundTrips("trace", NativeSettings::setTrace, NativeSettings::isTraceOn);
    assertRoundTrips(
        "trace to file", NativeSettings::setTraceToFile, NativeSettings::isTraceToFile);
    assertRoundTrips("log to file", NativeSettings::setLogToFile, NativeSettings::isLogToFile);
    assertRoundTrips(
        "brief console", NativeSettings::setBriefConsole, NativeSettings::isBriefConsole);
    assertRoundTrips("reports to logger", NativeSettings::setReportsToLogger,
        NativeSettings::isReportsToLogger);
  }

  @Test
  void applicationName() {
    String before = NativeSettings.getApplicationName();
    try {
      String[][] cases = {
        {"qel-test", "qel-test"},
        {"a/b\\c", "a_b_c"},
        {NON_ASCII, NON_ASCII},
        {"", "Unknown"},
      };
      for (String[] c : cases) {
        NativeSettings.setApplicationName(c[0]);
        assertEquals(c[1], NativeSettings.getApplicationName(), c[0]);
      }
      NativeSettings.setApplicationName("kept");
      assertThrows(NullPointerException.class, () -> NativeSettings.setApplicationName(null));
      assertThrows(
          IllegalArgumentException.class, () -> NativeSettings.setApplicationName("a\u0000b"));
      assertThrows(IllegalArgumentException.class, () -> NativeSettings.setInstallRoot("a\u0000b"));
      assertEquals("kept", NativeSettings.getApplicationName());
    } finally {
      NativeSettings.setApplicationName(before);
    }
  }

  @Test
  void installRoot() {
    String before = NativeSettings.getInstallRoot();
    try {
      for (String root : new String[] {"/opt/qel", "C:\\Program Files\\qel", NON_ASCII}) {
        NativeSettings.setInstallRoot(root);
        assertEquals(root, NativeSettings.getInstallRoot());
      }
      for (String cleared : new String[] {"", null}) {
        NativeSettings.setInstallRoot("/opt/qel");
        NativeSettings.setInstallRoot(cleared);
        assertNull(NativeSettings.getInstallRoot(), String.valueOf(cleared));
      }
    } finally {
      NativeSettings.setInstallRoot(before);
    }
  }

  @Test
  void nativesCalledDirectlyWithNullThrowNullPointerException() throws Exception {
    for (String name : new String[] {"nativeSetApplicationName", "nativeSetInstallRoot"}) {
      Method m = NativeSettings.class.getDeclaredMethod(name, String.class);
      m.setAccessible(true);
      InvocationTargetException e =
          assertThrows(InvocationTargetException.class, () -> m.invoke(null, (Object) null));
      Throwable cause = e.getCause();
      assertInstanceOf(NullPointerException.class, cause, name);
      assertTrue(cause.getMessage().startsWith("NativeSettings."), cause.getMessage());
    }
  }
}

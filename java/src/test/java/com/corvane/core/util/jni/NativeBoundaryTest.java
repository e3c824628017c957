package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * The natives called directly, as code that declares them itself would: bad handles and
 * null arguments give Java exceptions, never a crash.
 */
class NativeBoundaryTest {
  private static Method nativeMethod(Class<?> cls, String name, Class<?>... params) throws Exception {
    Method m = cls.getDeclaredMethod(name, params);
    m.setAccessible(true);
    return m;
  }

  private static Throwable thrownBy(Method m, Object... args) {
    InvocationTargetException e =
        assertThrows(InvocationTargetException.class, () -> m.invoke(null, args));
    return e.getCause();
  }

  private static Object call(Method m, Object... args) throws Exception {
    return m.invoke(null, args);
  }

  @Test
  void badHandlesThrowIllegalStateExceptionNamingClassAndMethod() throws Exception {
    new NativeCypher().close();  // loads the library
    Method open = nativeMethod(NativeCypher.class, "open");
    Method close = nativeMethod(NativeCypher.class, "close", int.class);
    Method encrypt = nativeMethod(NativeCypher.class, "encrypt", int.class, String.class);

    int closed = (Integer) call(open);
    call(close, closed);
    for (int bad : new int[] {0, closed, -1, 0x7FFFFFFF, 12345}) {
      Throwable t = thrownBy(encrypt, bad, "x");
      assertInstanceOf(IllegalStateException.class, t, "handle " + bad);
      assertTrue(t.getMessage().startsWith("NativeCypher.encrypt"), t.getMessage());
    }
  }

  @Test
  void handleOfAnotherFamilyIsRefusedAndLeftAlone() throws Exception {
    Method checksumOpen = nativeMethod(NativeChecksum.class, "open");
    Method checksumClose = nativeMethod(NativeChecksum.class, "close", int.class);
    Method checksumOf =
        nativeMethod(NativeChecksum.class, "checksum", int.class, String.class, int.class);
    Method cypherClose = nativeMethod(NativeCypher.class, "close", int.class);
    Method encrypt = nativeMethod(NativeCypher.class, "encrypt", int.class, String.class);
    Method limits = nativeMethod(NativeRandNum.class, "limits", int.class);
    int digest = (Integer) call(checksumOpen);
    try {
      Throwable t = thrownBy(encrypt, digest, "x");
      assertInstanceOf(IllegalStateException.class, t);
      assertTrue(t.getMessage().contains("belongs to NativeChecksum"), t.getMessage());
      assertInstanceOf(IllegalStateException.class, thrownBy(limits, digest));
      assertInstanceOf(IllegalStateException.class, thrownBy(cypherClose, digest));
      assertEquals(32, call(checksumOf, digest, "abc", 3), "the engine survived the foreign close");
      // A length the Java side would never pass: past the end, negative (asked for instead).
      assertInstanceOf(StringIndexOutOfBoundsException.class,
          thrownBy(checksumOf, digest, "abc", 4));
      assertEquals(32, call(checksumOf, digest, "abc", -7));
    } finally {
      call(checksumClose, digest);
    }
  }

  @Test
  void closeOfZeroOrClosedHandlesDoesNothing() throws Exception {
    Method open = nativeMethod(NativeCypher.class, "open");
    Method close = nativeMethod(NativeCypher.class, "close", int.class);
    call(close, 0);
    int h = (Integer) call(open);
    call(close, h);
    call(close, h);
    // A later engine may reuse the slot: the stale handle must not reach it.
    int next = (Integer) call(open);
    call(close, h);
    Method encrypt = nativeMethod(NativeCypher.class, "encrypt", int.class, String.class);
    Method decrypt = nativeMethod(NativeCypher.class, "decrypt", int.class, byte[].class);
    byte[] form = (byte[]) call(encrypt, next, "still open");
    assertEquals("still open", call(decrypt, next, form));
    call(close, next);
  }

  @Test
  void forgottenEnginesAreFreedByTheCleaner() throws Exception {
    AtomicInteger closed = new AtomicInteger();
    for (int i = 0; i < 10; i++) {
      new NativeHandle(new Object(), "Test", 1000 + i, h -> closed.incrementAndGet());
    }
    for (int i = 0; i < 200 && closed.get() < 10; i++) {
      System.gc();
      Thread.sleep(10);
    }
    assertEquals(10, closed.get());
  }

  @Test
  void zeroHandleFromOpenBecomesOutOfMemoryError() {
    assertThrows(OutOfMemoryError.class, () -> new NativeHandle(new Object(), "Test", 0, h -> {}));
  }

  @Test
  void handleCloseRunsOnceAndLaterUseThrows() {
    AtomicInteger closed = new AtomicInteger();
    Object owner = new Object();
    NativeHandle handle = new NativeHandle(owner, "Test", 77, h -> closed.incrementAndGet());
    assertEquals(77, handle.get("m"));
    handle.close();
    handle.close();
    assertEquals(1, closed.get());
    IllegalStateException e = assertThrows(IllegalStateException.class, () -> handle.get("m"));
    assertEquals("Test.m: already closed", e.getMessage());
  }
}

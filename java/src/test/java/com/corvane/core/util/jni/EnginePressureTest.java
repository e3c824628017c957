package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/** Engines dropped without close() are reclaimed before a new one is refused. */
class EnginePressureTest {
  @Test
  void millionsOfEnginesDroppedWithoutCloseLeaveTheLibraryUsable() {
    for (int i = 0; i < 3_000_000; i++) {
      new NativeRandNum();
    }
    try (NativeCypher cypher = new NativeCypher();
        NativeChecksum md5 = new NativeChecksum()) {
      assertEquals("x", cypher.decrypt(cypher.encrypt("x")));
      assertEquals("900150983cd24fb0d6963f7d28e17f72", md5.checksum("abc"));
    }
  }

  @Test
  void fullTableIsRelievedByCollectingDroppedEngines() {
    int capacity = 1000;
    AtomicInteger live = new AtomicInteger();
    AtomicInteger issued = new AtomicInteger();
    for (int i = 0; i < 20 * capacity; i++) {
      new NativeHandle(
          new Object(),
          "Test",
          () -> {
            if (live.incrementAndGet() > capacity) {
              live.decrementAndGet();
              return 0;
            }
            return issued.incrementAndGet();
          },
          h -> live.decrementAndGet());
    }
    assertEquals(20 * capacity, issued.get());
  }

  @Test
  void refusedOpenThrowsOutOfMemoryErrorSayingToCloseTheClass() {
    OutOfMemoryError e =
        assertThrows(
            OutOfMemoryError.class,
            () -> new NativeHandle(new Object(), "NativeRandNum", () -> 0, h -> {}));
    String message = e.getMessage();
    assertTrue(message.startsWith("NativeRandNum: "), message);
    assertTrue(message.contains("close every NativeRandNum"), message);
    assertTrue(message.contains("try-with-resources"), message);
  }
}

package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.Test;

class NativeRandNumTest {
  @Test
  void drawsStayWithinLimits() {
    try (NativeRandNum r = new NativeRandNum()) {
      r.limit(10, 20);
      Set<Integer> seen = new HashSet<>();
      for (int i = 0; i < 5000; i++) {
        int v = r.rVal();
        assertTrue(v >= 10 && v < 20, "draw " + v);
        seen.add(v);
      }
      assertEquals(10, seen.size(), "every value of the range turns up");
      r.lower(-100).upper(-90);  // unsigned: 0xFFFFFF9C .. 0xFFFFFFA6
      for (int i = 0; i < 1000; i++) {
        int v = r.rVal();
        assertTrue(v >= -100 && v < -90, "draw " + v);
      }
    }
  }

  @Test
  void equalLimitsYieldTheLimit() {
    try (NativeRandNum r = new NativeRandNum()) {
      r.limit(5, 5);  // reported on stderr, kept
      assertEquals(5, r.rVal());
      assertEquals(5, r.rVal());
    }
  }

  @Test
  void reseedingWithinOneSecondRepeatsTheSequenceForEveryEngine() {
    try (NativeRandNum a = new NativeRandNum(); NativeRandNum b = new NativeRandNum()) {
      // Retry if the second changes between the two seedings.
      for (int attempt = 0; attempt < 5; attempt++) {
        long second = System.currentTimeMillis() / 1000;
        a.seed(true);
        List<Integer> first = new ArrayList<>();
        for (int i = 0; i < 20; i++) {
          first.add(i % 2 == 0 ? a.rVal() : b.rVal());  // engines share one sequence
        }
        b.seed(true);
        List<Integer> again = new ArrayList<>();
        for (int i = 0; i < 20; i++) {
          again.add(a.rVal());
        }
        if (System.currentTimeMillis() / 1000 == second) {
          assertEquals(first, again);
          return;
        }
      }
    }
  }

  @Test
  void concurrentDrawsFromManyEngines() throws Exception {
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < 4; t++) {
      threads.add(new Thread(() -> {
        try (NativeRandNum r = new NativeRandNum()) {
          r.limit(0, 1000);
          for (int i = 0; i < 20000; i++) {
            int v = r.rVal();
            if (v < 0 || v >= 1000) {
              throw new AssertionError("draw " + v);
            }
          }
        }
      }));
    }
    for (Thread t : threads) {
      t.start();
    }
    for (Thread t : threads) {
      t.join();
    }
  }

  @Test
  void javaAndLibraryDrawsAdvanceOneSequence() {
    try (NativeRandNum r = new NativeRandNum()) {
      assertTrue(r.isOpen(), "an engine seeds the generator");
      int[] v = new int[200];
      for (int i = 0; i < v.length; i++) {
        v[i] = i % 3 == 0 ? NativeRandNum.nextShared() : SharedGenerator.next();
      }
      // The lagged recurrence holds across both kinds of draw.
      for (int i = 55; i < v.length; i++) {
        assertEquals(v[i - 55] - v[i - 24], v[i], "draw " + i);
      }
    }
  }

  @Test
  void closedEngineThrows() {
    NativeRandNum r = new NativeRandNum();
    r.close();
    r.close();
    IllegalStateException e = assertThrows(IllegalStateException.class, r::rVal);
    assertTrue(e.getMessage().startsWith("NativeRandNum.rVal"), e.getMessage());
  }
}

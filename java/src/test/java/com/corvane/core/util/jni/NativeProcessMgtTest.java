package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.corvane.core.util.jni.NativeProcessMgt.State;
import java.lang.ref.Reference;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Consumer;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class NativeProcessMgtTest {
  @TempDir Path dir;

  private static NativeProcessMgt shell(String script) {
    return new NativeProcessMgt().setProcessName("/bin/sh").setArguments("-c", script);
  }

  /**
   * A script that exits with code once file exists; after about 20 s without it, with 99, so
   * that a launch wrongly waiting for it fails instead of hanging.
   */
  private static String waitFor(Path file, int code) {
    return "i=0; while [ ! -e '" + file + "' ]; do i=$((i+1)); [ $i -gt 1000 ] && exit 99;"
        + " sleep 0.02; done; exit " + code;
  }

  private static void awaitState(NativeProcessMgt p, State want) throws InterruptedException {
    for (int i = 0; i < 1000 && p.getState() != want; i++) {
      Thread.sleep(10);
    }
    assertEquals(want, p.getState());
  }

  @Test
  void waitingLaunchGivesExitCodeAndState() {
    Object[][] cases = {
      {"exit 0", 0, State.RUN_COMPLETE},
      {"exit 3", 3, State.RUN_COMPLETE},
      {"exit 102", 102, State.TERMINATED},
    };
    for (Object[] c : cases) {
      try (NativeProcessMgt p = shell((String) c[0])) {
        assertEquals(c[1], p.runProcess(), (String) c[0]);
        assertEquals(c[1], p.getExitCode(), (String) c[0]);
        assertEquals(c[2], p.getState(), (String) c[0]);
      }
    }
  }

  @Test
  void programOverItsTimeLimitIsEnded() {
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      p.setProcessName("/bin/sleep").setArguments("30").setTimeLimit(300);
      assertEquals(101, p.runProcess());
      assertEquals(State.TIMEOUT, p.getState());
      assertTrue(p.report().contains("Process Timed out - TERMINATED"), p.report());
    }
  }

  @Test
  void launchesThatNeverStart() throws Exception {
    Path plain = Files.writeString(dir.resolve("not-executable"), "#!/bin/sh\nexit 0\n");
    Object[][] cases = {
      {dir.resolve("missing").toString(), State.START_FAILED},
      {plain.toString(), State.START_FAILED},
      {null, State.NOT_STARTED},
    };
    for (Object[] c : cases) {
      try (NativeProcessMgt p = new NativeProcessMgt()) {
        if (c[0] != null) {
          p.setProcessName((String) c[0]);
        }
        assertEquals(-1, p.runProcess(), String.valueOf(c[0]));
        assertEquals(c[1], p.getState(), String.valueOf(c[0]));
      }
    }
  }

  @Test
  void detachedLaunchReturnsOnceStarted() throws Exception {
    Path done = dir.resolve("done");
    try (NativeProcessMgt p = shell(waitFor(done, 0))) {
      p.runWithWait(false).setNewProcessGroup(true);
      assertEquals(0, p.runProcess());
      assertEquals(State.RUNNING, p.getState());
      String report = p.report();
      assertTrue(report.contains("WithOUT Wait"), report);
      assertTrue(report.contains("CREATE_NEW_PROCESS_GROUP"), report);
    } finally {
      Files.createFile(done);  // lets the child end
    }
  }

  @Test
  void argumentsReachTheChildExactly() throws Exception {
    String[] args = {
      "plain", "two words", "", "tab\there", "say \"hi\"", "\"", "back\\slash", "trailing\\",
      "spaced trailing\\", "\\\"", "a\\\\\"b c", "\\\\", "  ", "Gr\u00fc\u00dfe", "--new-group",
    };
    Path out = dir.resolve("args");
    String script = "printf '%s\\0' \"$@\" > '" + out + "'";
    List<String> all = new ArrayList<>(List.of("-c", script, "sh"));
    all.addAll(Arrays.asList(args));
    for (boolean asList : new boolean[] {false, true}) {
      Files.deleteIfExists(out);
      try (NativeProcessMgt p = new NativeProcessMgt().setProcessName("/bin/sh")) {
        if (asList) {
          p.setArguments(all);
        } else {
          p.setArguments(all.toArray(new String[0]));
        }
        assertEquals(0, p.runProcess());
      }
      String got = new String(Files.readAllBytes(out), StandardCharsets.UTF_8);
      assertEquals(String.join("\0", args) + "\0", got);
    }
  }

  @Test
  void otherThreadsObserveAndCloseDuringALaunch() throws Exception {
    Path done = dir.resolve("done");
    NativeProcessMgt p = shell(waitFor(done, 7));
    CompletableFuture<Integer> launch = CompletableFuture.supplyAsync(p::runProcess);
    try {
      awaitState(p, State.RUNNING);
      assertFalse(p.report().isEmpty());
      IllegalStateException e =
          assertThrows(IllegalStateException.class, () -> p.setCommandLine("x"));
      assertTrue(e.getMessage().endsWith("a launch is in progress"), e.getMessage());
      assertThrows(IllegalStateException.class, p::runProcess);

      p.close();
      assertFalse(launch.isDone(), "close waited for the launch");
      assertFalse(p.isOpen());
      assertThrows(IllegalStateException.class, p::getState);
    } finally {
      Files.createFile(done);
    }
    assertEquals(7, launch.get(30, TimeUnit.SECONDS), "the launch ran on with its engine");
  }

  @Test
  void engineClosedDuringPinnedCallsIsFreedByTheLastUnpin() {
    AtomicInteger freed = new AtomicInteger();
    Object owner = new Object();
    NativeHandle handle = new NativeHandle(owner, "Test", 5, h -> freed.incrementAndGet());
    handle.pin("a");
    handle.pin("b");
    handle.close();
    assertFalse(handle.isOpen());
    assertThrows(IllegalStateException.class, () -> handle.pin("c"));
    handle.unpin();
    assertEquals(0, freed.get());
    handle.unpin();
    assertEquals(1, freed.get());
    handle.close();
    assertEquals(1, freed.get());
    Reference.reachabilityFence(owner);
  }

  @Test
  void misuseThrows() {
    NativeProcessMgt closed = new NativeProcessMgt();
    closed.close();
    closed.close();
    List<Consumer<NativeProcessMgt>> calls = List.of(
        p -> p.setProcessName("/bin/true"), p -> p.setArguments("a"), p -> p.runProcess(),
        p -> p.setTimeLimit(1), p -> p.getState(), p -> p.getExitCode(), p -> p.report());
    for (Consumer<NativeProcessMgt> call : calls) {
      assertThrows(IllegalStateException.class, () -> call.accept(closed));
    }
    assertFalse(closed.isOpen());

    try (NativeProcessMgt p = new NativeProcessMgt()) {
      assertThrows(NullPointerException.class, () -> p.setProcessName(null));
      assertThrows(NullPointerException.class, () -> p.setArguments("a", null));
      for (long bad : new long[] {-1, 0x1_0000_0000L}) {
        assertThrows(IllegalArgumentException.class, () -> p.setTimeLimit(bad), "" + bad);
      }
      assertThrows(IllegalArgumentException.class, () -> p.setArguments("a\0b"));
      p.setTimeLimit(0).setTimeLimit(0xFFFF_FFFEL).setTimeLimit(NativeProcessMgt.NO_TIME_LIMIT);
    }
  }

  @Test
  void nativesCalledDirectlyRefuseBadHandles() throws Exception {
    new NativeProcessMgt().close();  // loads the library
    Method randOpen = NativeRandNum.class.getDeclaredMethod("open");
    Method randClose = NativeRandNum.class.getDeclaredMethod("close", int.class);
    randOpen.setAccessible(true);
    randClose.setAccessible(true);
    int foreign = (Integer) randOpen.invoke(null);
    try {
      for (Method m : NativeProcessMgt.class.getDeclaredMethods()) {
        if (!Modifier.isNative(m.getModifiers())
            || m.getParameterCount() == 0
            || m.getParameterTypes()[0] != int.class) {
          continue; // no handle: the started programs' streams and wait set
        }
        m.setAccessible(true);
        for (int bad : new int[] {0, foreign}) {
          if (bad == 0 && m.getName().equals("close")) {
            continue;  // closing handle 0 does nothing
          }
          Object[] args = new Object[m.getParameterCount()];
          args[0] = bad;
          Class<?>[] types = m.getParameterTypes();
          for (int i = 1; i < args.length; i++) {
            args[i] =
                types[i] == boolean.class
                    ? true
                    : types[i] == int.class
                        ? (Object) 0
                        : types[i] == char[].class
                            ? new char[1]
                            : types[i] == String[].class ? new String[0] : "x";
          }
          InvocationTargetException e =
              assertThrows(InvocationTargetException.class, () -> m.invoke(null, args));
          assertInstanceOf(IllegalStateException.class, e.getCause(), m.getName() + " " + bad);
          assertTrue(e.getCause().getMessage().startsWith("NativeProcessMgt." + m.getName()),
              e.getCause().getMessage());
        }
      }
    } finally {
      randClose.invoke(null, foreign);
    }
  }

  /** Runs in a JVM started with SIGCHLD ignored, as some service managers start programs. */
  static final class SigchldIgnored {
    public static void main(String[] args) throws Exception {
      long ignoredMask = 0;
      for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
        if (line.startsWith("SigIgn:")) {
          ignoredMask = Long.parseUnsignedLong(line.substring(7).trim(), 16);
        }
      }
      boolean ignored = (ignoredMask & (1L << (17 - 1))) != 0;  // SIGCHLD is 17
      try (NativeProcessMgt p = shell("exit 3")) {
        System.out.println(
            "ignored=" + ignored + " result=" + p.runProcess() + " state=" + p.getState());
      }
    }
  }

  @Test
  void exitCodesHoldInAJvmStartedWithSigchldIgnored() throws Exception {
    Assumptions.assumeTrue(Files.isReadable(Path.of("/proc/self/status")), "needs /proc");
    List<String> command = new ArrayList<>(List.of("env", "--ignore-signal=CHLD"));
    command.addAll(ChildJvm.command(List.of(), List.of(ChildJvm.location(NativeProcessMgt.class),
        ChildJvm.location(SigchldIgnored.class)), SigchldIgnored.class));
    Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
    String out = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertEquals(0, child.waitFor(), out);
    // The last line (a report that the child finds no message files may come first).
    assertTrue(out.endsWith("\nignored=true result=3 state=RUN_COMPLETE\n")
        || out.equals("ignored=true result=3 state=RUN_COMPLETE\n"), out);
  }

  @Test
  void runsAsAnotherAccount() {
    // The account and the PAM service come from tests/setup-logon-user.sh (root only).
    Assumptions.assumeTrue(
        "root".equals(System.getProperty("user.name"))
            && Files.exists(Path.of("/etc/pam.d/qelnative"))
            && Files.isDirectory(Path.of("/home/qeltest")),
        "needs root and the account qeltest");
    String check = "[ \"$(id -un)\" = qeltest ] && [ \"$HOME\" = /home/qeltest ] && [ \"$(pwd)\" = \"$HOME\" ]";
    try (NativeProcessMgt p = shell(check)) {
      char[] password = "qel-Test-pw1".toCharArray();
      p.setUser("qeltest", null, password);
      Arrays.fill(password, '\0');
      assertEquals(0, p.runProcess(), p.report());
      String report = p.report();
      assertTrue(report.contains("   User Name:      qeltest\n"), report);
      assertFalse(report.contains("qel-Test-pw1"), report);

      p.setUser("qeltest", "", "wrong".toCharArray());
      assertEquals(-1, p.runProcess());
      assertEquals(State.START_FAILED, p.getState());
      p.useDefaultUser(true);
      assertEquals(1, p.runProcess(), "runs as root again, so the check fails");
    }
  }

  @Test
  void setUserRejectsMisuse() {
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      assertThrows(NullPointerException.class, () -> p.setUser(null, null, null));
      assertThrows(IllegalArgumentException.class, () -> p.setUser("u", null, new char[] {'a', 0}));
      p.setUser("u", null, null);
      assertTrue(p.report().contains("Object type: UserLogon"));
    }
  }
}

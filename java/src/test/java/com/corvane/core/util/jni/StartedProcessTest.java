package com.corvane.core.util.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.corvane.core.util.jni.NativeProcessMgt.State;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.ProcessBuilder.Redirect;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class StartedProcessTest {
  @TempDir Path dir;

  private static NativeProcessMgt shell(String script) {
    return new NativeProcessMgt().setProcessName("/bin/sh").setArguments("-c", script);
  }

  private static String text(InputStream in) throws IOException {
    return new String(in.readAllBytes(), StandardCharsets.UTF_8);
  }

  private static Process pipedShell(NativeProcessMgt p) throws IOException {
    return p.redirectInput(Redirect.PIPE)
        .redirectOutput(Redirect.PIPE)
        .redirectError(Redirect.PIPE)
        .start();
  }

  @Test
  void streams() throws Exception {
    // Piped input echoed to output and error.
    try (NativeProcessMgt p = shell("read line; echo \"out $line\"; echo \"err $line\" >&2; exit 4")) {
      Process proc = pipedShell(p);
      try (OutputStream in = proc.getOutputStream()) {
        in.write("hello\n".getBytes(StandardCharsets.UTF_8));
      }
      assertEquals("out hello\n", text(proc.getInputStream()));
      assertEquals("err hello\n", text(proc.getErrorStream()));
      assertEquals(4, proc.waitFor());
      assertEquals(State.RUN_COMPLETE, p.getState());
      assertEquals(4, p.getExitCode());
    }
    // Merged error; files in and out; discard; the streams not piped are null streams.
    Path input = Files.writeString(dir.resolve("in.txt"), "from file\n");
    Path output = dir.resolve("out.txt");
    try (NativeProcessMgt p = shell("cat; echo to-err >&2")) {
      p.redirectInput(Redirect.from(input.toFile()))
          .redirectOutput(Redirect.PIPE)
          .redirectErrorStream(true);
      Process proc = p.start();
      assertEquals("from file\nto-err\n", text(proc.getInputStream()));
      assertEquals(-1, proc.getErrorStream().read());
      assertThrows(IOException.class, () -> proc.getOutputStream().write(1));
      assertEquals(0, proc.waitFor());

      p.redirectErrorStream(false).redirectOutput(Redirect.to(output.toFile()));
      p.redirectError(Redirect.DISCARD);
      assertEquals(0, p.start().waitFor());
      p.redirectOutput(Redirect.appendTo(output.toFile()));
      assertEquals(0, p.runProcess()); // files work for runProcess too
      assertEquals("from file\nfrom file\n", Files.readString(output));
    }
  }

  @Test
  void environment() throws Exception {
    try (NativeProcessMgt p = shell("echo \"[$QEL_A][$QEL_B][${HOME+set}]\"")) {
      p.redirectOutput(Redirect.PIPE);
      Map<String, String> env = p.environment();
      assertEquals(System.getenv("HOME"), env.get("HOME"));
      env.put("QEL_A", "a=1");
      env.remove("HOME");
      Process proc = p.start();
      assertEquals("[a=1][][]\n", text(proc.getInputStream()));
      proc.waitFor();

      env.clear();
      env.put("QEL_B", "b");
      proc = p.start();
      assertEquals("[][b][]\n", text(proc.getInputStream()));
      proc.waitFor();

      env.put("BAD=NAME", "x");
      assertThrows(IllegalArgumentException.class, p::start);
    }
  }

  @Test
  void environmentOfAnotherAccountKeepsItsOwnBase() throws Exception {
    // The account and the PAM service come from tests/setup-logon-user.sh (root only).
    Assumptions.assumeTrue(
        "root".equals(System.getProperty("user.name"))
            && Files.exists(Path.of("/etc/pam.d/qelnative"))
            && Files.isDirectory(Path.of("/home/qeltest")),
        "needs root and the account qeltest");
    try (NativeProcessMgt p = shell("echo \"[$USER][$QEL_A][${HOME-unset}]\"")) {
      p.setUser("qeltest", null, "qel-Test-pw1".toCharArray()).redirectOutput(Redirect.PIPE);
      p.environment().put("QEL_A", "a");
      p.environment().remove("HOME");
      Process proc = p.start();
      String out = text(proc.getInputStream());
      assertEquals(0, proc.waitFor(), out);
      assertEquals("[qeltest][a][unset]\n", out);
    }
  }

  @Test
  void kill() throws Exception {
    Path mark = dir.resolve("grandchild-alive");
    // destroy: SIGTERM to the whole group; a grandchild goes too.
    try (NativeProcessMgt p = shell("(sleep 2; touch '" + mark + "') & sleep 30")) {
      p.setNewProcessGroup(true);
      Process proc = p.start();
      assertTrue(proc.isAlive());
      assertThrows(IllegalThreadStateException.class, proc::exitValue);
      proc.destroy();
      assertEquals(128 + 15, proc.waitFor());
      assertFalse(proc.isAlive());
      proc.destroy(); // after the end: nothing
    }
    try (NativeProcessMgt p = shell("trap '' TERM; sleep 30")) {
      Process proc = p.start();
      Thread.sleep(200); // let the trap be set
      proc.destroy();
      assertFalse(proc.waitFor(200, TimeUnit.MILLISECONDS));
      assertEquals(128 + 9, proc.destroyForcibly().waitFor());
    }
    // Time limit: killed, 101, TIMEOUT.
    try (NativeProcessMgt p = shell("exec sleep 30")) {
      Process proc = p.setTimeLimit(200).start();
      assertEquals(101, proc.waitFor());
      assertEquals(State.TIMEOUT, p.getState());
      assertTrue(p.report().contains("Process Timed out - TERMINATED"), p.report());
    }
    // terminate() from another thread ends a waiting runProcess.
    try (NativeProcessMgt p = shell("exec sleep 30")) {
      Thread killer =
          new Thread(
              () -> {
                while (p.getState() != State.RUNNING) {
                  Thread.onSpinWait();
                }
                p.terminate();
              });
      killer.start();
      assertEquals(102, p.runProcess());
      killer.join();
      assertEquals(State.TERMINATED, p.getState());
    }
    Thread.sleep(2500);
    assertFalse(Files.exists(mark), "the group's grandchild survived destroy()");
  }

  @Test
  void oneProgramAtATimeAndCompletion() throws Exception {
    try (NativeProcessMgt p = shell("sleep 0.3; exit 7")) {
      assertEquals(-1, p.getProcessId());
      Process proc = p.start();
      assertEquals(proc.pid(), p.getProcessId());
      assertEquals(proc.pid(), proc.toHandle().pid());
      assertThrows(IllegalStateException.class, p::start);
      assertThrows(IllegalStateException.class, p::runProcess);
      assertEquals(7, proc.onExit().get(10, TimeUnit.SECONDS).exitValue());
      assertFalse(proc.toHandle().isAlive());
      assertEquals(7, p.start().waitFor()); // free again once it has ended
      p.redirectOutput(Redirect.PIPE);
      assertThrows(IllegalStateException.class, p::runProcess);
    }
  }

  @Test
  void virtualThreadsWaitWithoutPinningCarriers() throws Exception {
    Method factory;
    try {
      factory = Executors.class.getMethod("newVirtualThreadPerTaskExecutor");
    } catch (NoSuchMethodException e) {
      Assumptions.abort("no virtual threads in this JDK");
      return;
    }
    // Far more sleepers than carriers: waiting that pinned them would serialise the sleeps.
    int n = 64;
    ExecutorService pool = (ExecutorService) factory.invoke(null);
    try {
      List<Future<Integer>> results = new ArrayList<>();
      for (int i = 0; i < n; i++) {
        Callable<Integer> task =
            () -> {
              try (NativeProcessMgt p = new NativeProcessMgt()) {
                return p.setProcessName("/bin/sleep").setArguments("0.5").start().waitFor();
              }
            };
        results.add(pool.submit(task));
      }
      for (Future<Integer> f : results) {
        assertEquals(0, f.get(60, TimeUnit.SECONDS));
      }
    } finally {
      pool.shutdown();
    }
  }

  @Test
  void startErrorsAndPathSearch() throws Exception {
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      IOException e = assertThrows(IOException.class, () -> p.setProcessName("sh").start());
      assertTrue(e.getMessage().contains("sh"), e.getMessage());
      assertEquals(State.START_FAILED, p.getState());

      p.setSearchPath(true).setArguments("-c", "exit 5");
      assertEquals(5, p.start().waitFor());
      p.environment().put("PATH", dir.toString());
      assertThrows(IOException.class, p::start);

      Path missing = dir.resolve("missing-dir");
      p.environment().remove("HOME");
      p.setWorkingDirectory(missing.toString());
      e = assertThrows(IOException.class, p::start);
      assertTrue(e.getMessage().contains(missing.toString()), e.getMessage());

      p.setWorkingDirectory(null).redirectInput(Redirect.from(missing.toFile()));
      e = assertThrows(IOException.class, p::start);
      assertTrue(e.getMessage().contains(missing.toString()), e.getMessage());
      assertEquals(State.START_FAILED, p.getState());
    }
  }

  @Test
  void nothingLeaks() throws Exception {
    long fds = openDescriptors();
    try (NativeProcessMgt p = new NativeProcessMgt()) {
      p.setProcessName("/bin/true");
      pipedShell(p).waitFor(); // the waiter thread and its wait set exist from here
      fds = openDescriptors();
      for (int i = 0; i < 1000; i++) {
        Process proc = pipedShell(p);
        proc.getOutputStream().close();
        proc.getInputStream().close();
        proc.getErrorStream().close();
        proc.waitFor();
      }
    }
    long after = openDescriptors();
    assertTrue(after <= fds, fds + " descriptors before, " + after + " after");
    // An engine closed under a running program: the program runs on and is still collected.
    NativeProcessMgt p = shell("sleep 0.2; exit 3");
    Process proc = p.start();
    p.close();
    assertFalse(p.isOpen());
    assertEquals(3, proc.waitFor());
    assertEquals(List.of(), zombiesOf(ProcessHandle.current().pid()));
  }

  private static long openDescriptors() throws IOException {
    try (var s = Files.list(Path.of("/proc/self/fd"))) {
      return s.count();
    }
  }

  private static List<String> zombiesOf(long parent) throws IOException {
    List<String> zombies = new ArrayList<>();
    try (var procs = Files.list(Path.of("/proc"))) {
      for (Path proc : (Iterable<Path>) procs::iterator) {
        try {
          String stat = Files.readString(proc.resolve("stat"));
          String[] f = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
          if (f[0].equals("Z") && Long.parseLong(f[1]) == parent) {
            zombies.add(stat);
          }
        } catch (IOException | RuntimeException notAProcess) {
          // gone meanwhile, or not a process directory
        }
      }
    }
    return zombies;
  }
}

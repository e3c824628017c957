package com.corvane.core.util.jni;

import java.util.Optional;
import java.util.concurrent.CompletableFuture;
import java.util.stream.Stream;

/**
 * The {@link ProcessHandle} of a started program. Its end, liveness and termination are the
 * program's own (never another process that reuses the id after it was collected); what the
 * system tells about a running process (info, parent, children) comes from the JDK's handle for
 * its id while it runs.
 */
final class StartedProcessHandle implements ProcessHandle {
  private final StartedProcess process;

  StartedProcessHandle(StartedProcess process) {
    this.process = process;
  }

  private Optional<ProcessHandle> system() {
    return process.isAlive() ? ProcessHandle.of(process.pid()) : Optional.empty();
  }

  @Override
  public long pid() {
    return process.pid();
  }

  @Override
  public Optional<ProcessHandle> parent() {
    return system().flatMap(ProcessHandle::parent);
  }

  @Override
  public Stream<ProcessHandle> children() {
    return system().map(ProcessHandle::children).orElseGet(Stream::empty);
  }

  @Override
  public Stream<ProcessHandle> descendants() {
    return system().map(ProcessHandle::descendants).orElseGet(Stream::empty);
  }

  @Override
  public Info info() {
    return system().map(ProcessHandle::info).orElse(NO_INFO);
  }

  /** What is known of a process that has ended: nothing. */
  private static final Info NO_INFO =
      new Info() {
        @Override
        public Optional<String> command() {
          return Optional.empty();
        }

        @Override
        public Optional<String> commandLine() {
          return Optional.empty();
        }

        @Override
        public Optional<String[]> arguments() {
          return Optional.empty();
        }

        @Override
        public Optional<java.time.Instant> startInstant() {
          return Optional.empty();
        }

        @Override
        public Optional<java.time.Duration> totalCpuDuration() {
          return Optional.empty();
        }

        @Override
        public Optional<String> user() {
          return Optional.empty();
        }
      };

  @Override
  public CompletableFuture<ProcessHandle> onExit() {
    return process.onExit().thenApply(p -> this);
  }

  @Override
  public boolean supportsNormalTermination() {
    return process.supportsNormalTermination();
  }

  @Override
  public boolean destroy() {
    return process.signal(false);
  }

  @Override
  public boolean destroyForcibly() {
    return process.signal(true);
  }

  @Override
  public boolean isAlive() {
    return process.isAlive();
  }

  @Override
  public int compareTo(ProcessHandle other) {
    return Long.compare(pid(), other.pid());
  }

  @Override
  public boolean equals(Object other) {
    return other instanceof StartedProcessHandle
        && ((StartedProcessHandle) other).process == process;
  }

  @Override
  public int hashCode() {
    return Long.hashCode(pid());
  }

  @Override
  public String toString() {
    return Long.toString(pid());
  }
}

package com.corvane.core.util.jni;

import java.io.File;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** Command lines of tests that run a class of theirs in a child JVM set up as this one. */
final class ChildJvm {
  private ChildJvm() {}

  /**
   * {@code java -Xcheck:jni}, this JVM's native-access grant (so that a JDK which warns about
   * restricted methods stays quiet in the child too) and library path, then options, then the
   * class path and the main class; a mutable list.
   */
  static List<String> command(List<String> options, List<String> classPath, Class<?> main) {
    List<String> command = new ArrayList<>();
    command.add(Path.of(System.getProperty("java.home"), "bin", "java").toString());
    command.add("-Xcheck:jni");
    for (String arg : ProcessHandle.current().info().arguments().orElse(new String[0])) {
      if (arg.startsWith("--enable-native-access")) {
        command.add(arg);
      }
    }
    String library = System.getProperty(NativeLibrary.PATH_PROPERTY);
    if (library != null) {
      command.add("-D" + NativeLibrary.PATH_PROPERTY + "=" + library);
    }
    command.addAll(options);
    command.add("-cp");
    command.add(String.join(File.pathSeparator, classPath));
    command.add(main.getName());
    return command;
  }

  /** Where a class was loaded from: its jar or class directory. */
  static String location(Class<?> c) throws Exception {
    return Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
  }
}

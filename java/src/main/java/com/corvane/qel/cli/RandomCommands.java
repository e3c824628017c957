package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeRandNum;
import java.io.PrintStream;
import java.util.List;
import java.util.Map;

/** {@code random}: draws from the shared generator. */
final class RandomCommands implements Qel.Command {
  static void register(Map<String, Qel.Command> commands) {
    commands.put("random", new RandomCommands());
  }

  @Override
  public String usage() {
    return "random [--count N] [LOWER UPPER]";
  }

  @Override
  public String summary() {
    return "draws in [LOWER, UPPER - 1] from the shared generator";
  }

  @Override
  public int run(List<String> args, PrintStream out) throws Qel.UsageException {
    int count = 1;
    Integer lower = null;
    Integer upper = null;
    try {
      for (int i = 0; i < args.size(); i++) {
        String a = args.get(i);
        if (a.equals("--count") && i + 1 < args.size()) {
          count = Integer.parseInt(args.get(++i));
        } else if (lower == null) {
          lower = Integer.parseInt(a);
        } else if (upper == null) {
          upper = Integer.parseInt(a);
        } else {
          throw new Qel.UsageException("unexpected argument '" + a + "'");
        }
      }
    } catch (NumberFormatException e) {
      throw new Qel.UsageException("not a number: " + e.getMessage());
    }
    if (count < 0 || (lower != null && upper == null)) {
      throw new Qel.UsageException("give a count of 0 or more and both limits");
    }
    if (lower != null && Integer.compareUnsigned(upper, lower) <= 0) {
      throw new Qel.UsageException("UPPER must exceed LOWER");
    }
    try (NativeRandNum r = new NativeRandNum()) {
      if (lower != null) {
        r.limit(lower, upper);
      }
      for (int i = 0; i < count; i++) {
        out.println(r.rVal());
      }
    }
    return 0;
  }
}

package com.corvane.qel.cli;

import com.corvane.core.util.jni.NativeRandNum;
import java.io.PrintStream;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.ITypeConverter;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;
import picocli.CommandLine.Spec;
import picocli.CommandLine.TypeConversionException;

/**
 * {@code random}: draws from the shared generator. The library's limits are unsigned 32-bit
 * numbers, so the tool takes and prints them as such: 0 to 4294967295, never negative.
 */
@Command(name = "random",
    description = {"Draws in [LOWER, UPPER - 1] from the generator shared by the process.",
        "LOWER and UPPER are unsigned 32-bit numbers (0 to 4294967295) and UPPER must exceed"
            + " LOWER; without them a draw lies in [0, 4294967294]. Draws are printed as"
            + " unsigned decimal numbers, one a line."})
final class RandomCommands implements Callable<Integer> {
  /** Parses an unsigned 32-bit decimal number into the int with its bits. */
  static final class Unsigned32 implements ITypeConverter<Integer> {
    @Override
    public Integer convert(String text) {
      try {
        return Integer.parseUnsignedInt(text);
      } catch (NumberFormatException e) {
        throw new TypeConversionException(
            "'" + text + "' is not a number from 0 to 4294967295");
      }
    }
  }

  @ParentCommand private Qel qel;

  @Spec private CommandSpec spec;

  @Option(names = "--count", paramLabel = "N",
      description = "how many draws (0 to " + Qel.MAX_COUNT + ", default 1)")
  private int count = 1;

  @Parameters(index = "0", arity = "0..1", paramLabel = "LOWER", converter = Unsigned32.class,
      description = "the smallest draw")
  private Integer lower;

  @Parameters(index = "1", arity = "0..1", paramLabel = "UPPER", converter = Unsigned32.class,
      description = "one above the largest draw")
  private Integer upper;

  @Override
  public Integer call() {
    if (count < 0 || count > Qel.MAX_COUNT) {
      throw new ParameterException(spec.commandLine(),
          "--count takes 0 to " + Qel.MAX_COUNT + ", not " + count);
    }
    if (lower != null && upper == null) {
      throw new ParameterException(spec.commandLine(), "give both LOWER and UPPER");
    }
    if (lower != null && Integer.compareUnsigned(upper, lower) <= 0) {
      throw new ParameterException(spec.commandLine(), "UPPER must exceed LOWER");
    }
    PrintStream out = qel.out();
    try (NativeRandNum r = new NativeRandNum()) {
      if (lower != null) {
        r.limit(lower, upper);
      }
      for (int i = 0; i < count; i++) {
        out.println(Integer.toUnsignedString(r.rVal()));
        qel.output().check();
      }
    }
    return 0;
  }
}

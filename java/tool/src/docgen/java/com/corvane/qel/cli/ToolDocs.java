package com.corvane.qel.cli;

import java.io.IOException;
import java.io.PrintWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import picocli.AutoComplete;
import picocli.CommandLine;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;

/**
 * Build-time generator of the tool's documents from its picocli model, so that they never
 * drift from the options the tool takes: the manual page qel(1) in man(7) markup, covering
 * every subcommand, and the bash completion script.
 *
 * <p>Usage: {@code ToolDocs VERSION MAN_PAGE COMPLETION_SCRIPT}
 */
final class ToolDocs {
  private ToolDocs() {}

  public static void main(String[] args) throws IOException {
    if (args.length != 3) {
      throw new IllegalArgumentException("usage: ToolDocs VERSION MAN_PAGE COMPLETION_SCRIPT");
    }
    CommandLine qel = Qel.fullCommandLine();
    try (Writer w = Files.newBufferedWriter(Paths.get(args[1]), StandardCharsets.UTF_8);
         PrintWriter out = new PrintWriter(w)) {
      manPage(qel, args[0], out);
    }
    // bash-completion sources the script: it is no program, so no #! line.
    String script = AutoComplete.bash("qel", qel).replaceFirst("\\A#![^\n]*\n", "");
    Files.write(Paths.get(args[2]), script.getBytes(StandardCharsets.UTF_8));
  }

  private static void manPage(CommandLine qel, String version, PrintWriter out) {
    CommandSpec top = qel.getCommandSpec();
    // No date: the page is the same whenever it is built (reproducible packages).
    out.println(".TH QEL 1 \"\" \"qel " + roff(version) + "\" \"User Commands\"");
    out.println(".SH NAME");
    String summary = lowerFirst(String.join(" ", top.usageMessage().description()));
    out.println("qel \\- " + roff(summary.replaceAll("\\.$", "")));
    out.println(".SH SYNOPSIS");
    out.println(".B qel");
    out.println(
        "[\\fB\\-\\-trace\\fR] [\\fB\\-\\-log\\-to\\-file\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]");
    out.println(".br");
    out.println(".B qel");
    out.println("[\\fB\\-h\\fR|\\fB\\-V\\fR]");
    out.println(".SH DESCRIPTION");
    out.println(roff(String.join(" ", top.usageMessage().description())));
    out.println("Each command below is one service of the library; "
        + "\\fBqel \\fICOMMAND\\fB \\-\\-help\\fR prints its options.");
    out.println(".SH OPTIONS");
    options(top, out, false);
    out.println(".SH COMMANDS");
    for (Map.Entry<String, CommandLine> e : qel.getSubcommands().entrySet()) {
      CommandSpec sub = e.getValue().getCommandSpec();
      out.println(".SS " + roff(sub.qualifiedName()));
      out.println(".B " + roff(sub.qualifiedName()));
      out.println(roff(synopsisTail(e.getValue())));
      out.println(".PP");
      out.println(roff(String.join(" ", sub.usageMessage().description())));
      for (PositionalParamSpec p : sub.positionalParameters()) {
        if (p.hidden() || p.description().length == 0) {
          continue;
        }
        out.println(".TP");
        out.println("\\fI" + roff(p.paramLabel()) + "\\fR");
        out.println(roff(String.join(" ", p.description())));
      }
      options(sub, out, true);
    }
    out.println(".SH \"EXIT STATUS\"");
    out.println(roff(String.join(" ", top.usageMessage().footer()).trim()));
    out.println(".SH ENVIRONMENT");
    out.println(".TP\n.B ZKHome");
    out.println("the installation root whose Lang directory holds the message texts; "
        + "by default the one the tool is installed with");
    out.println(".TP\n.B TEMP");
    out.println("the directory of error logs and traces when the installation has no Log "
        + "directory");
    out.println(".TP\n.B QEL_JAVA, JAVA_HOME");
    out.println("the java that runs the tool (else java on PATH)");
    out.println(".TP\n.B QEL_JAVA_OPTS");
    out.println("further options for the Java virtual machine");
    out.println(".SH \"SEE ALSO\"");
    out.println(".BR java (1)");
  }

  // Each option with its value label, then its description. Help and version, which every
  // command takes, are described once, with the tool's own options.
  private static void options(CommandSpec spec, PrintWriter out, boolean subcommand) {
    for (OptionSpec o : spec.options()) {
      if (o.hidden() || (subcommand && (o.usageHelp() || o.versionHelp()))) {
        continue;
      }
      List<String> names = new ArrayList<>();
      for (String n : o.names()) {
        String label = o.typeInfo().isBoolean() ? "" : "=\\fI" + roff(o.paramLabel()) + "\\fR";
        names.add("\\fB" + roff(n) + "\\fR" + label);
      }
      out.println(".TP");
      out.println(String.join(", ", names));
      out.println(roff(String.join(" ", o.description())));
    }
  }

  // The synopsis picocli prints for the command, without its name.
  private static String synopsisTail(CommandLine cmd) {
    String synopsis = cmd.getHelp().synopsis(0).replaceAll("\\s+", " ").trim();
    String name = cmd.getCommandSpec().qualifiedName();
    return synopsis.startsWith(name) ? synopsis.substring(name.length()).trim() : synopsis;
  }

  private static String lowerFirst(String s) {
    return s.isEmpty() ? s : s.substring(0, 1).toLowerCase(Locale.ROOT) + s.substring(1);
  }

  // Text for man(7): backslashes and hyphens escaped, no line taken for a request.
  static String roff(String text) {
    String s = text.replace("\\", "\\e").replace("-", "\\-");
    if (s.startsWith(".") || s.startsWith("'")) {
      s = "\\&" + s;
    }
    return s;
  }
}

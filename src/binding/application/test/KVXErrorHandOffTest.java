import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import swig.KVXSwigWrapperJNI;

// The error hand-off to the front-end program, against a scratch registry:
// LastError and LastErrorMessage under the front end's key (opened, never
// created) and the message file in the information folder.
public final class KVXErrorHandOffTest {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Path hive = Check.scratch().resolve("registry").resolve("HKCU.reg");

    // The front end's key is absent: a failure code, the log line, nothing made.
    Check.equal(1, KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(app, 52, "gain"),
        "no key: failure");
    Check.that(!KVXProbe.frontEndKeyExists(), "the key was not created");
    Check.that(!Files.exists(hive) || !new String(Files.readAllBytes(hive), StandardCharsets.UTF_8)
        .toLowerCase().contains("tandemtrim"), "the hive names no key of the front end");
    String log = Check.log();
    Check.that(log.matches("(?s).*ERROR:\\.\\\\KVXApplication, \\d+: Unable to Write  Registry Key Value LastError\n\n.*"),
        "the log line of the missing key, followed by an empty line: " + log);
    Check.throwsWith(NullPointerException.class, "null std::wstring",
        () -> KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(app, 1, null), "a null text");

    // As the front end reads the two values back.
    Check.that(KVXProbe.createFrontEndKey(), "the front end makes its key");
    String text = "Kamera \u00FCberbelichtet \u20AC \uD83D\uDE00";
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(app, 161 + 32768, text),
        "written");
    byte[] code = KVXProbe.readFrontEndValue("LastError");
    Check.that(code != null && code.length == 4, "LastError is a 32-bit number");
    if (code != null && code.length == 4) {
      int value = (code[0] & 0xFF) | (code[1] & 0xFF) << 8 | (code[2] & 0xFF) << 16 | (code[3] & 0xFF) << 24;
      Check.equal(161 + 32768, value, "LastError");
    }
    byte[] message = KVXProbe.readFrontEndValue("LastErrorMessage");
    byte[] expected = (text + "\0").getBytes(StandardCharsets.UTF_16LE);
    Check.that(java.util.Arrays.equals(expected, message), "LastErrorMessage in UTF-16 with its terminator");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(app, 0, ""), "an empty text");
    byte[] empty = KVXProbe.readFrontEndValue("LastErrorMessage");
    Check.equal(2, empty == null ? -1 : empty.length, "an empty LastErrorMessage is 2 bytes");

    // The message file.
    Path file = Check.scratch().resolve("HKT").resolve("LastErrorMessage");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_DeleteMessageFile(app), "no file to delete");
    Check.that(!Check.log().contains("Could not remove message file"), "nothing logged");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_WriteMessageToFile(app, ""), "an empty text");
    Check.equal("\n", new String(Files.readAllBytes(file), StandardCharsets.UTF_8),
        "the file holds only an end of line");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_WriteMessageToFile(app, "Projector 2 failed"), "a text");
    Check.equal("Projector 2 failed\n", new String(Files.readAllBytes(file), StandardCharsets.UTF_8),
        "the earlier content is replaced");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_DeleteMessageFile(app), "deleted");
    Check.that(!Files.exists(file), "the file is gone");

    // A path that cannot be written or removed (a folder of that name).
    Files.createDirectories(file.resolve("inside"));
    Check.equal(23, KVXSwigWrapperJNI.KVXApplication_WriteMessageToFile(app, "x"), "cannot write: 23");
    Check.equal(101, KVXSwigWrapperJNI.KVXApplication_DeleteMessageFile(app), "cannot remove: 101");
    Check.that(Check.log().matches("(?s).*ERROR:\\.\\\\KVXApplication, \\d+: Could not remove message file\n.*"),
        "the removal failure is logged");

    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import swig.KVXSwigWrapperJNI;

// The advanced options through their natives: a new variable's fields, the
// range check and its text, the generated key-value file (defaults with the
// output flag 0 or 1, arrays' trailing blank), values neither file could
// read back refused with nothing written, an unwritable generated file,
// and duplicate names in the variable file.
public final class KVXAdvancedOptionsTest {
  static long variable(long options, String name, String type, String value, String def, boolean always) {
    long v = KVXSwigWrapperJNI.DataFile_CreateNewVariable(options);
    KVXSwigWrapperJNI.DataFileEntry_SetName(v, name);
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_SetDataTypeFromString(v, type), name + " type");
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_SetDataFromString(v, value), name + " value");
    KVXSwigWrapperJNI.AdvancedVariable_SetDefaultValueString(v, def);
    KVXSwigWrapperJNI.AdvancedVariable_m_GenerateOutputLineIfDefault_set(v, always);
    return v;
  }

  static int add(long options, long v) {
    int code = KVXSwigWrapperJNI.DataFile_AddVariable(options, v);
    KVXSwigWrapperJNI.delete_AdvancedVariable(v);
    return code;
  }

  static String message(int code) {
    return KVXSwigWrapperJNI.ErrorHelper_GetErrorMessage(code);
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Path dir = Check.scratch();
    Path props = dir.resolve("AdvancedOptionsDF.props");
    Path generated = dir.resolve("AdvancedOptions");

    // A new variable.
    long v = KVXSwigWrapperJNI.new_AdvancedVariable();
    Check.equal(v, KVXSwigWrapperJNI.SWIGAdvancedVariableUpcast(v), "upcast");
    Check.equal(-1.0, KVXSwigWrapperJNI.AdvancedVariable_m_Min_get(v), "min");
    Check.equal(-1.0, KVXSwigWrapperJNI.AdvancedVariable_m_Max_get(v), "max");
    Check.equal(10, KVXSwigWrapperJNI.AdvancedVariable_GetVisibility(v), "visibility");
    Check.equal(true, KVXSwigWrapperJNI.AdvancedVariable_m_GenerateOutputLineIfDefault_get(v), "output flag");
    Check.equal(true, KVXSwigWrapperJNI.AdvancedVariable_GetNoUseRange(v), "no range");
    KVXSwigWrapperJNI.AdvancedVariable_SetMin(v, 0);
    KVXSwigWrapperJNI.AdvancedVariable_SetMax(v, 5);
    Check.equal(false, KVXSwigWrapperJNI.AdvancedVariable_GetNoUseRange(v), "a range");
    Check.equal(true, KVXSwigWrapperJNI.AdvancedVariable_IsInRange(v, 5), "5 in 0 to 5");
    Check.equal(false, KVXSwigWrapperJNI.AdvancedVariable_IsInRange(v, 5.5), "5.5 outside");
    KVXSwigWrapperJNI.AdvancedVariable_SetNoUseRange(v);
    Check.equal(true, KVXSwigWrapperJNI.AdvancedVariable_GetNoUseRange(v), "the no-use range");
    Check.equal(true, KVXSwigWrapperJNI.AdvancedVariable_IsInRange(v, -1), "-1 in the no-use range");
    Check.equal(false, KVXSwigWrapperJNI.AdvancedVariable_IsInRange(v, 0), "0 outside it");
    KVXSwigWrapperJNI.AdvancedVariable_SetFriendlyName(v, "Spot size");
    KVXSwigWrapperJNI.AdvancedVariable_SetDescription(v, "Pixels of a spot");
    KVXSwigWrapperJNI.AdvancedVariable_SetVisibility(v, 3);
    Check.equal("Spot size", KVXSwigWrapperJNI.AdvancedVariable_GetFriendlyName(v), "friendly name");
    Check.equal("Pixels of a spot", KVXSwigWrapperJNI.AdvancedVariable_GetDescription(v), "description");
    Check.equal(3, KVXSwigWrapperJNI.AdvancedVariable_m_Visibility_get(v), "visibility field");
    Check.equal("Spot size", KVXProbe.stringText(KVXSwigWrapperJNI.AdvancedVariable_m_FriendlyName_get(v)), "field");
    long text = KVXProbe.newString("7");
    KVXSwigWrapperJNI.AdvancedVariable_m_DefaultValueString_set(v, text);
    KVXSwigWrapperJNI.AdvancedVariable_m_Description_set(v, text);
    KVXSwigWrapperJNI.AdvancedVariable_m_FriendlyName_set(v, text);
    Check.equal("7", KVXSwigWrapperJNI.AdvancedVariable_GetFriendlyName(v), "friendly name field set");
    KVXSwigWrapperJNI.AdvancedVariable_m_Visibility_set(v, 4);
    Check.equal(4, KVXSwigWrapperJNI.AdvancedVariable_GetVisibility(v), "visibility field set");
    Check.equal("7", KVXSwigWrapperJNI.AdvancedVariable_GetDefaultValueString(v), "default by address");
    Check.equal("7", KVXProbe.stringText(KVXSwigWrapperJNI.AdvancedVariable_m_Description_get(v)), "description");
    KVXProbe.deleteString(text);
    KVXSwigWrapperJNI.DataFileEntry_SetDataType(v, 1);
    Check.equal(0, KVXSwigWrapperJNI.AdvancedVariable_ResetToDefaultValue(v), "reset");
    Check.equal("7", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "the default value");
    KVXSwigWrapperJNI.AdvancedVariable_m_Min_set(v, 1);
    KVXSwigWrapperJNI.AdvancedVariable_m_Max_set(v, 2);
    Check.equal(false, KVXSwigWrapperJNI.AdvancedVariable_IsInRange(v, 3), "fields set the range");
    KVXSwigWrapperJNI.delete_AdvancedVariable(v);
    KVXSwigWrapperJNI.delete_AdvancedVariable(0);

    // The options file.
    Check.equal(10, KVXSwigWrapperJNI.AdvancedOptions_GetVisibilityThreshold(), "threshold");
    KVXSwigWrapperJNI.AdvancedOptions_SetVisibilityThreshold(4);
    Check.equal(4, KVXSwigWrapperJNI.AdvancedOptions_GetVisibilityThreshold(), "threshold set");
    long options = KVXSwigWrapperJNI.AdvancedOptions_New();
    Check.equal(10, KVXSwigWrapperJNI.AdvancedOptions_GetVisibilityThreshold(), "read again at construction");
    Check.equal(options, KVXSwigWrapperJNI.SWIGAdvancedOptionsUpcast(options), "upcast");
    Check.equal("AdvancedOptions", KVXSwigWrapperJNI.AdvancedOptions_GetClassName(options), "class");
    Check.equal("AdvancedOptions", KVXSwigWrapperJNI.DataFile_GetClassName(options), "class");
    Check.that(KVXSwigWrapperJNI.IOBase_GetFileName(options).endsWith("Config/AdvancedOptionsDF.props"),
        "the variable file in the configuration folder");
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(options, props.toString());
    KVXSwigWrapperJNI.AdvancedOptions_OverwriteStandardOutputFile(options, generated.toString());
    Check.equal(0, add(options, variable(options, "AtDefault", "Int", "5", "5", false)), "at its default");
    Check.equal(0, add(options, variable(options, "AtDefaultAlways", "Int", "5", "5", true)), "written anyway");
    Check.equal(0, add(options, variable(options, "Changed", "Double", "0.25", "0.5", false)), "changed");
    Check.equal(0, add(options, variable(options, "Offsets", "IntArray", "3@@@1@@@2@@@3", "", false)), "array");
    Check.equal(0, add(options, variable(options, "Label", "String", "one_word", "", false)), "string");
    long ranged = variable(options, "Gamma", "Float", "2.5", "1", false);
    KVXSwigWrapperJNI.AdvancedVariable_SetMin(ranged, 0);
    KVXSwigWrapperJNI.AdvancedVariable_SetMax(ranged, 2);
    int code = KVXSwigWrapperJNI.DataFile_WouldSettingNthVariableBeOK(options, 0, ranged);
    Check.equal(161, KVXSwigWrapperJNI.ErrorHelper_GetErrorWithoutCustomMessageFlag(code), "out of range: 161");
    Check.equal("Expected number to be within 0 to 2 but you entered 2.5", message(code), "the range text");
    Check.equal(161, KVXSwigWrapperJNI.ErrorHelper_GetErrorWithoutCustomMessageFlag(add(options, ranged)),
        "refused when added");
    long noRange = variable(options, "Any", "Float", "99", "1", false);
    Check.equal(0, KVXSwigWrapperJNI.DataFile_WouldSettingNthVariableBeOK(options, 0, noRange),
        "equal bounds accept any value");
    KVXSwigWrapperJNI.delete_AdvancedVariable(noRange);
    Check.equal(5L, KVXSwigWrapperJNI.DataFile_GetNumVariables(options), "five variables");
    Check.equal(0, KVXSwigWrapperJNI.AdvancedOptions_Write(options), "written");
    List<String> lines = Files.readAllLines(generated, StandardCharsets.UTF_8);
    Check.equal(Arrays.asList("# This File is automatically generated. Do NOT edit.", "AtDefaultAlways = 5",
        "Changed = 0.25", "Offsets = 1 2 3 ", "Label = one_word"), lines, "the generated lines");
    List<String> propsLines = Files.readAllLines(props, StandardCharsets.UTF_8);
    Check.equal("#ZOK Advanced Options file", propsLines.get(0), "header");
    Check.equal("", propsLines.get(3), "an empty line after the header");
    Check.equal("FileVersion###1", propsLines.get(4), "version line");
    Check.equal("Int###AtDefault###5###5###-1###-1#########0###10###", propsLines.get(5), "ten fields");

    // Values neither file could read back.
    byte[] before = Files.readAllBytes(generated);
    byte[] propsBefore = Files.readAllBytes(props);
    String[][] bad = {{"String", "x\nAtDefault = 9"}, {"String", "a\rb"}, {"String", "a###b"},
        {"StringArray", "2@@@a@@@b\nc"}};
    for (String[] b : bad) {
      long injected = variable(options, "Injected", b[0], "1@@@ok", "", false);
      KVXSwigWrapperJNI.DataFileEntry_SetString(injected, b[1]);
      if (b[0].equals("StringArray")) {
        KVXSwigWrapperJNI.DataFileEntry_SetDataFromString(injected, b[1]);
      }
      int refused = KVXSwigWrapperJNI.DataFile_WouldSettingNthVariableBeOK(options, 0, injected);
      Check.equal(161, KVXSwigWrapperJNI.ErrorHelper_GetErrorWithoutCustomMessageFlag(refused), "refused " + b[1]);
      Check.that(message(refused).contains("Injected"), "the text names the variable: " + message(refused));
      KVXSwigWrapperJNI.delete_AdvancedVariable(injected);
    }
    // Changed in place behind the check: Write checks again and writes nothing.
    long label = KVXSwigWrapperJNI.AdvancedOptions_GetNthVariable(options, 4);
    Check.equal("Label", KVXSwigWrapperJNI.DataFileEntry_GetName(label), "the variable inside");
    // Two words the settings store would read as its first.
    for (String unreadable : new String[] {"x\nAtDefault = 9", "two words"}) {
      KVXSwigWrapperJNI.DataFileEntry_SetString(label, unreadable);
      int refused = KVXSwigWrapperJNI.AdvancedOptions_Write(options);
      Check.equal(161, KVXSwigWrapperJNI.ErrorHelper_GetErrorWithoutCustomMessageFlag(refused), "Write refuses");
      Check.that(message(refused).contains("Label"), "naming the variable");
      Check.that(Arrays.equals(before, Files.readAllBytes(generated)), "the generated file unchanged");
      Check.that(Arrays.equals(propsBefore, Files.readAllBytes(props)), "the variable file unchanged");
    }
    KVXSwigWrapperJNI.DataFileEntry_SetString(label, "one_word");

    // A generated file that cannot be written.
    KVXSwigWrapperJNI.AdvancedOptions_OverwriteStandardOutputFile(options, dir.resolve("missing/AdvancedOptions").toString());
    Check.equal(23, KVXSwigWrapperJNI.AdvancedOptions_Write(options), "23 for the generated file");
    KVXProbe.releaseObject(options);

    // Read back, and duplicate names: the later line stays.
    long back = KVXSwigWrapperJNI.AdvancedOptions_New();
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(back, props.toString());
    Check.equal(0, KVXSwigWrapperJNI.AdvancedOptions_Read(back), "read");
    Check.equal(5L, KVXSwigWrapperJNI.DataFile_GetNumVariables(back), "five read");
    long offsets = KVXSwigWrapperJNI.AdvancedOptions_GetNthVariable(back, 3);
    Check.equal("3@@@1@@@2@@@3", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(offsets), "array value");
    Check.equal(false, KVXSwigWrapperJNI.AdvancedVariable_m_GenerateOutputLineIfDefault_get(offsets), "flag");
    KVXProbe.releaseObject(back);
    Files.write(props, ("#ZOK Advanced Options file\n\nFileVersion###1\n"
        + "Int###A###1###1###0###9###First###d###0###10###\n"
        + "Int###B###2###2###x###9###Other###d###0###10###\n"
        + "Int###A###3###1###0###9###Second###d###1###5###\n").getBytes(StandardCharsets.UTF_8));
    long dup = KVXSwigWrapperJNI.AdvancedOptions_New();
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(dup, props.toString());
    Check.equal(0, KVXSwigWrapperJNI.AdvancedOptions_Read(dup), "read with a duplicate");
    Check.equal(2L, KVXSwigWrapperJNI.DataFile_GetNumVariables(dup), "one A");
    long b0 = KVXSwigWrapperJNI.AdvancedOptions_GetNthVariable(dup, 0);
    long a1 = KVXSwigWrapperJNI.AdvancedOptions_GetNthVariable(dup, 1);
    Check.equal("B", KVXSwigWrapperJNI.DataFileEntry_GetName(b0), "B first");
    Check.equal(-1.0, KVXSwigWrapperJNI.AdvancedVariable_m_Min_get(b0), "a minimum that does not parse: unchanged");
    Check.that(Check.log().contains("Variable B"), "a warning names the variable");
    Check.equal("Second", KVXSwigWrapperJNI.AdvancedVariable_GetFriendlyName(a1), "the later A, at its own place");
    Check.equal(5, KVXSwigWrapperJNI.AdvancedVariable_GetVisibility(a1), "its visibility");
    KVXProbe.releaseObject(dup);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}

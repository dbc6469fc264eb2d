import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import swig.KVXSwigWrapperJNI;

// The natives of the typed variable files, their variables and the Dataton
// output settings: file streams through cells, the line readers (the
// character-buffer one reads into a buffer of its own), each variable type
// and field, a file written and read back, and the Dataton record.
public final class KVXDataFileClassesTest {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Path dir = Check.scratch();

    // Plain file operations.
    long io = KVXSwigWrapperJNI.IOBase_New();
    Check.equal(io, KVXSwigWrapperJNI.SWIGIOBaseUpcast(io), "upcast");
    Check.equal("IOBase", KVXSwigWrapperJNI.IOBase_GetClassName(io), "class");
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(io, "some file.txt");
    Check.equal("some file.txt", KVXSwigWrapperJNI.IOBase_GetFileName(io), "file name");
    KVXProbe.releaseObject(io);
    String text = dir.resolve("lines.txt").toString();
    long out = KVXProbe.newCell(8);
    Check.equal(0, KVXSwigWrapperJNI.IOBase_OpenFileForWriting(out, text), "opened for writing");
    Check.that(KVXProbe.getLong(out) != 0, "the stream in the cell");
    String longLine = "x".repeat(500);
    KVXProbe.writeToOutputFile(out, "# a comment\n\nline one\n" + longLine + "\n");
    KVXProbe.closeOutputFile(out);
    long in = KVXProbe.newCell(8);
    Check.equal(0, KVXSwigWrapperJNI.IOBase_OpenFileForReading(in, text), "opened for reading");
    long line = KVXProbe.newString("");
    Check.equal(0, KVXSwigWrapperJNI.IOBase_ReadLineIgnoreIrrelevantLines__SWIG_1(KVXProbe.getLong(in), line),
        "a line read");
    Check.equal("line one", KVXProbe.stringText(line), "comment and empty line skipped");
    String shortString = "ab";
    Check.equal(0, KVXSwigWrapperJNI.IOBase_ReadLineIgnoreIrrelevantLines__SWIG_0(KVXProbe.getLong(in), shortString),
        "a 500-character line into the buffer form");
    Check.equal("ab", shortString, "the Java string untouched");
    Check.that(KVXSwigWrapperJNI.IOBase_ReadLineIgnoreIrrelevantLines__SWIG_0(KVXProbe.getLong(in), null) != 0,
        "no more lines");
    KVXProbe.closeInputFile(in);
    Check.that(KVXSwigWrapperJNI.IOBase_OpenFileForReading(in, dir.resolve("missing").toString()) != 0,
        "a missing file");
    KVXProbe.closeInputFile(in);
    Check.equal(0, KVXSwigWrapperJNI.IOBase_ReadLineIgnoreIrrelevantLines__SWIG_1(0, line) == 0 ? 1 : 0,
        "no stream: no line");
    Object[][] raising = {
        {"std::ofstream *& reference is null", (Runnable) () -> KVXSwigWrapperJNI.IOBase_OpenFileForWriting(0, null)},
        {"null std::string", (Runnable) () -> KVXSwigWrapperJNI.IOBase_OpenFileForWriting(out, null)},
        {"std::ifstream *& reference is null", (Runnable) () -> KVXSwigWrapperJNI.IOBase_OpenFileForReading(0, null)},
        {"null std::string", (Runnable) () -> KVXSwigWrapperJNI.IOBase_OpenFileForReading(in, null)},
        {"std::string & reference is null",
            (Runnable) () -> KVXSwigWrapperJNI.IOBase_ReadLineIgnoreIrrelevantLines__SWIG_1(0, 0)},
    };
    for (Object[] r : raising) {
      Check.throwsWith(NullPointerException.class, (String) r[0], (Runnable) r[1], (String) r[0]);
    }
    Check.equal(0L, KVXProbe.getLong(out), "no stream for a null name");
    KVXProbe.freeCell(out);
    KVXProbe.freeCell(in);

    // Variables.
    long v = KVXSwigWrapperJNI.new_DataFileEntry();
    String[] types = {"Double", "Int", "Float", "String", "Bool", "DoubleArray", "IntArray", "FloatArray",
        "StringArray", "BoolArray"};
    for (int t = 0; t < types.length; ++t) {
      KVXSwigWrapperJNI.DataFileEntry_SetDataType(v, t);
      Check.equal(t, KVXSwigWrapperJNI.DataFileEntry_GetDataType(v), "type " + t);
      Check.equal(types[t], KVXSwigWrapperJNI.DataFileEntry_GetDataTypeInString(v), "type name " + t);
      Check.equal(t >= 5, KVXSwigWrapperJNI.DataFileEntry_IsArrayType(v), "array type " + t);
    }
    KVXSwigWrapperJNI.DataFileEntry_SetDataType(v, 9);
    Check.equal(true, KVXSwigWrapperJNI.DataFileEntry_IsArrayType(v), "type 9 is an array type");
    KVXSwigWrapperJNI.DataFileEntry_SetName(v, "Spots");
    Check.equal("Spots", KVXSwigWrapperJNI.DataFileEntry_GetName(v), "name");
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_SetDataTypeFromString(v, "IntArray"), "type from text");
    Check.equal(6, KVXSwigWrapperJNI.DataFileEntry_GetDataType(v), "IntArray");
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_SetDataFromString(v, "3@@@1@@@2@@@3"), "array from text");
    Check.equal("2", KVXSwigWrapperJNI.DataFileEntry_GetArrayElementDataInString(v, 1), "element 1");
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_SetArrayElementDataFromString(v, 1, "5"), "element set");
    Check.equal("3@@@1@@@5@@@3", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "array text");
    Check.equal(3, KVXSwigWrapperJNI.DataFileEntry_m_NumArrayElements_get(v), "three elements");
    long doubles = KVXProbe.newCell(16);
    KVXProbe.setDouble(doubles, 0, 1.5);
    KVXProbe.setDouble(doubles, 1, -2.0);
    KVXSwigWrapperJNI.DataFileEntry_SetDoubleArray(v, doubles, 2);
    Check.equal("2@@@1.5@@@-2", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "a copy of two doubles");
    KVXProbe.setDouble(doubles, 0, 9.0);
    Check.equal("2@@@1.5@@@-2", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "copied, not borrowed");
    KVXProbe.freeCell(doubles);
    long ints = KVXProbe.newCell(8);
    KVXProbe.setInt(ints, 0, 4);
    KVXProbe.setInt(ints, 1, 7);
    KVXSwigWrapperJNI.DataFileEntry_SetIntArray(v, ints, 2);
    Check.equal("2@@@4@@@7", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "ints");
    KVXProbe.freeCell(ints);
    long floats = KVXProbe.newCell(4);
    KVXProbe.setFloat(floats, 0, 0.25f);
    KVXSwigWrapperJNI.DataFileEntry_SetFloatArray(v, floats, 1);
    Check.equal("1@@@0.25", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "floats");
    KVXProbe.freeCell(floats);
    long bools = KVXProbe.newCell(2);
    KVXProbe.setBool(bools, 0, true);
    KVXProbe.setBool(bools, 1, false);
    KVXSwigWrapperJNI.DataFileEntry_SetBoolArray(v, bools, 2);
    Check.equal(9, KVXSwigWrapperJNI.DataFileEntry_GetDataType(v), "bool array");
    Check.equal(2, KVXSwigWrapperJNI.DataFileEntry_m_NumArrayElements_get(v), "two bools");
    KVXProbe.freeCell(bools);
    long word = KVXProbe.newString("word");
    KVXSwigWrapperJNI.DataFileEntry_SetStringArray(v, word, 1);
    Check.equal("1@@@word", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "strings");
    KVXSwigWrapperJNI.DataFileEntry_SetDouble(v, 2.5);
    Check.equal("2.5", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "double");
    KVXSwigWrapperJNI.DataFileEntry_SetInt(v, -3);
    Check.equal("-3", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "int");
    KVXSwigWrapperJNI.DataFileEntry_SetFloat(v, 0.5f);
    Check.equal("0.5", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "float");
    KVXSwigWrapperJNI.DataFileEntry_SetBool(v, true);
    Check.equal("1", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "bool");
    KVXSwigWrapperJNI.DataFileEntry_SetString(v, "a text");
    Check.equal("a text", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "string");
    // Fields: strings by address.
    long nameField = KVXSwigWrapperJNI.DataFileEntry_m_Name_get(v);
    Check.equal("Spots", KVXProbe.stringText(nameField), "the name member");
    KVXSwigWrapperJNI.DataFileEntry_m_Name_set(v, word);
    Check.equal("word", KVXSwigWrapperJNI.DataFileEntry_GetName(v), "the name assigned");
    Check.equal(nameField, KVXSwigWrapperJNI.DataFileEntry_m_Name_get(v), "the same member");
    KVXSwigWrapperJNI.DataFileEntry_m_Name_set(v, 0);
    Check.equal("word", KVXSwigWrapperJNI.DataFileEntry_GetName(v), "a null string handle changes nothing");
    Check.equal("a text", KVXProbe.stringText(KVXSwigWrapperJNI.DataFileEntry_m_sval_get(v)), "the string member");
    KVXSwigWrapperJNI.DataFileEntry_m_sval_set(v, word);
    Check.equal("word", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(v), "the string assigned");
    KVXSwigWrapperJNI.DataFileEntry_m_DataType_set(v, 1);
    Check.equal(1, KVXSwigWrapperJNI.DataFileEntry_m_DataType_get(v), "type field");
    KVXSwigWrapperJNI.DataFileEntry_m_NumArrayElements_set(v, 0);
    Check.equal(0, KVXSwigWrapperJNI.DataFileEntry_m_NumArrayElements_get(v), "count field");
    KVXSwigWrapperJNI.DataFileEntry_SetInt(v, 12);
    Check.throwsWith(NullPointerException.class, "null std::string",
        () -> KVXSwigWrapperJNI.DataFileEntry_SetName(v, null), "null name");
    Check.equal("word", KVXSwigWrapperJNI.DataFileEntry_GetName(v), "name kept");
    KVXProbe.deleteString(word);
    KVXProbe.deleteString(line);

    // A variable file written and read back.
    String file = dir.resolve("variables.props").toString();
    long df = KVXSwigWrapperJNI.DataFile_New();
    Check.equal(df, KVXSwigWrapperJNI.SWIGDataFileUpcast(df), "upcast");
    Check.equal("DataFile", KVXSwigWrapperJNI.DataFile_GetClassName(df), "class");
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(df, file);
    Check.equal(0, KVXSwigWrapperJNI.DataFile_AddVariable(df, v), "added");
    Check.equal(1L, KVXSwigWrapperJNI.DataFile_GetNumVariables(df), "one variable");
    long second = KVXSwigWrapperJNI.DataFile_CreateNewVariable(df);
    KVXSwigWrapperJNI.DataFileEntry_SetName(second, "Other");
    KVXSwigWrapperJNI.DataFileEntry_SetString(second, "x y");
    Check.equal(0, KVXSwigWrapperJNI.DataFile_WouldSettingNthVariableBeOK(df, 0, second), "acceptable");
    Check.equal(0, KVXSwigWrapperJNI.DataFile_AddVariable(df, second), "second added");
    Check.equal(0, KVXSwigWrapperJNI.DataFile_SetNthVariable(df, 0, second), "replaced");
    Check.equal("Other", KVXSwigWrapperJNI.DataFileEntry_GetName(KVXSwigWrapperJNI.DataFile_GetNthVariable(df, 0)),
        "the variable inside the file");
    KVXSwigWrapperJNI.DataFile_SetNthVariable(df, 0, v);
    KVXSwigWrapperJNI.delete_DataFileEntry(second);
    for (Runnable r : new Runnable[] {() -> KVXSwigWrapperJNI.DataFile_AddVariable(df, 0),
             () -> KVXSwigWrapperJNI.DataFile_SetNthVariable(df, 0, 0),
             () -> KVXSwigWrapperJNI.DataFile_WouldSettingNthVariableBeOK(df, 0, 0)}) {
      Check.throwsWith(NullPointerException.class, "kvx::DataFileEntry const & reference is null", r, "null entry");
    }
    Check.equal(2L, KVXSwigWrapperJNI.DataFile_GetNumVariables(df), "nothing added by a null entry");
    Check.equal(0, KVXSwigWrapperJNI.DataFile_Write(df), "written");
    Check.equal(false, KVXSwigWrapperJNI.DataFile_GetIsEdited(df), "not edited after writing");
    KVXProbe.releaseObject(df);
    long back = KVXSwigWrapperJNI.DataFile_New();
    KVXSwigWrapperJNI.IOBase_SetFileName__SWIG_0(back, file);
    Check.equal(0, KVXSwigWrapperJNI.DataFile_Read(back), "read");
    Check.equal(2L, KVXSwigWrapperJNI.DataFile_GetNumVariables(back), "both variables");
    long first = KVXSwigWrapperJNI.DataFile_GetNthVariable(back, 0);
    Check.equal("word", KVXSwigWrapperJNI.DataFileEntry_GetName(first), "first name");
    Check.equal("12", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(first), "first value");
    Check.equal("x y", KVXSwigWrapperJNI.DataFileEntry_GetDataInString(KVXSwigWrapperJNI.DataFile_GetNthVariable(back, 1)),
        "second value");
    KVXProbe.releaseObject(back);
    KVXSwigWrapperJNI.delete_DataFileEntry(v);
    KVXSwigWrapperJNI.delete_DataFileEntry(0);

    // Dataton output settings.
    long info = KVXSwigWrapperJNI.new_DatatonInfo();
    Check.equal(false, KVXSwigWrapperJNI.DatatonInfo_IsInitialized(info), "a new record");
    Check.equal("", KVXSwigWrapperJNI.DatatonInfo_getSrcFile(info), "no source file");
    Check.equal(-1, KVXSwigWrapperJNI.DatatonInfo_ScreenHeight_get(info), "height unset");
    Check.equal(-1, KVXSwigWrapperJNI.DatatonInfo_DisplayOverlapY_get(info), "Y overlap unset");
    KVXSwigWrapperJNI.DatatonInfo_ScreenWidth_set(info, 1920);
    KVXSwigWrapperJNI.DatatonInfo_DisplayOverlapX_set(info, 200);
    Check.equal(false, KVXSwigWrapperJNI.DatatonInfo_IsInitialized(info), "no source file yet");
    KVXSwigWrapperJNI.DatatonInfo_setSrcFile(info, "show\u00e9.wxd");
    Check.equal(true, KVXSwigWrapperJNI.DatatonInfo_IsInitialized(info), "width, X overlap and source");
    Check.equal("show\u00e9.wxd", KVXSwigWrapperJNI.DatatonInfo_getSrcFile(info), "source file");
    KVXSwigWrapperJNI.DatatonInfo_ScreenHeight_set(info, 1080);
    KVXSwigWrapperJNI.DatatonInfo_DisplayOverlapY_set(info, 10);
    Check.equal(1920, KVXSwigWrapperJNI.DatatonInfo_ScreenWidth_get(info), "width");
    Check.equal(1080, KVXSwigWrapperJNI.DatatonInfo_ScreenHeight_get(info), "height");
    Check.equal(200, KVXSwigWrapperJNI.DatatonInfo_DisplayOverlapX_get(info), "X overlap");
    Check.equal(10, KVXSwigWrapperJNI.DatatonInfo_DisplayOverlapY_get(info), "Y overlap");
    Check.throwsWith(NullPointerException.class, "null std::wstring",
        () -> KVXSwigWrapperJNI.DatatonInfo_setSrcFile(info, null), "null source");
    long mesh = KVXSwigWrapperJNI.CreateDatatonMesh_New();
    Check.equal("CreateDatatonMesh", KVXSwigWrapperJNI.CreateDatatonMesh_GetClassName(mesh), "class");
    KVXSwigWrapperJNI.CreateDatatonMesh_SetDatatonInfo(mesh, info);
    long copy = KVXSwigWrapperJNI.CreateDatatonMesh_GetDatatonInfo(mesh);
    Check.that(copy != 0 && copy != info, "a new record");
    Check.equal(1080, KVXSwigWrapperJNI.DatatonInfo_ScreenHeight_get(copy), "the writer's settings");
    KVXSwigWrapperJNI.delete_DatatonInfo(copy);
    Check.throwsWith(NullPointerException.class, "kvx::DatatonInfo const & reference is null",
        () -> KVXSwigWrapperJNI.CreateDatatonMesh_SetDatatonInfo(mesh, 0), "null record");
    KVXSwigWrapperJNI.CreateDatatonMesh_SetDNSNames(mesh, 0, 0);
    long base = KVXProbe.newCell(512);
    KVXSwigWrapperJNI.CreateDatatonMesh_GetLocalOutputFileNameBase(mesh, base);
    KVXProbe.freeCell(base);
    KVXSwigWrapperJNI.CreateDatatonMesh_Update(mesh);
    KVXProbe.releaseObject(mesh);
    // The writer's settings are class-wide: put back the unset record.
    long unset = KVXSwigWrapperJNI.new_DatatonInfo();
    KVXSwigWrapperJNI.CreateDatatonMesh_SetDatatonInfo(KVXSwigWrapperJNI.CreateDatatonMesh_New(), unset);
    KVXSwigWrapperJNI.delete_DatatonInfo(unset);
    KVXSwigWrapperJNI.delete_DatatonInfo(info);
    String a = KVXSwigWrapperJNI.DATATON_MESH_NAME_get();
    String b = KVXSwigWrapperJNI.DATATON_MESH_NAME_get();
    Check.equal("dataton_mesh_", a, "mesh name");
    Check.that(a != b, "a new string each call");
    Check.equal(-1, KVXSwigWrapperJNI.KVX_DATATON_UNKNOWN_get(), "unset value");
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}

import swig.KVXSwigWrapperJNI;

// The serial-port lists: the three kinds, this computer's ports as the
// finder sees them (empty arrays on a computer without any), the other
// kinds' ports, and an unknown kind.
public final class KVXSerialPortsTest {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    Check.equal(3, KVXSwigWrapperJNI.SerialPortInfo_GetNumberOfSerialPortTypes(), "three kinds");
    Check.equalArrays(new String[] {"SerialPort", "PassthroughSerialPort", "CrestronPassthroughSerialPort"},
        KVXSwigWrapperJNI.SerialPortInfo_GetSerialPortTypes(), "kinds");
    Check.equalArrays(new String[] {"Windows Serial Port", "TCP to Serial Converter Box",
        "Crestron Passthrough Serial Port"}, KVXSwigWrapperJNI.SerialPortInfo_GetFriendlySerialPortTypes(), "names");

    long finder = KVXSwigWrapperJNI.new_WindowsSerialPortFinder();
    String[] found = KVXSwigWrapperJNI.WindowsSerialPortFinder_GetSerialPortNames(finder);
    String[] shown = KVXSwigWrapperJNI.WindowsSerialPortFinder_GetFriendlySerialPortNames(finder);
    Check.equal(KVXSwigWrapperJNI.WindowsSerialPortFinder_GetNumSerialPorts(finder), found.length, "one name a port");
    Check.equal(found.length, shown.length, "one friendly name a port");
    long local = KVXSwigWrapperJNI.new_SerialPortInfo("SerialPort");
    Check.equalArrays(found, KVXSwigWrapperJNI.SerialPortInfo_GetSerialPortNames(local), "this computer's ports");
    Check.equalArrays(shown, KVXSwigWrapperJNI.SerialPortInfo_GetFriendlySerialPortNames(local), "their names");
    KVXSwigWrapperJNI.delete_SerialPortInfo(local);
    KVXSwigWrapperJNI.delete_WindowsSerialPortFinder(finder);
    for (String kind : new String[] {"PassthroughSerialPort", "CrestronPassthroughSerialPort"}) {
      long info = KVXSwigWrapperJNI.new_SerialPortInfo(kind);
      Check.equal(KVXSwigWrapperJNI.SerialPortInfo_GetSerialPortNames(info).length,
          KVXSwigWrapperJNI.SerialPortInfo_GetFriendlySerialPortNames(info).length, kind);
      KVXSwigWrapperJNI.delete_SerialPortInfo(info);
    }
    long unknown = KVXSwigWrapperJNI.new_SerialPortInfo("Bluetooth");
    Check.equal(0, KVXSwigWrapperJNI.SerialPortInfo_GetSerialPortNames(unknown).length, "an unknown kind");
    Check.equal(0, KVXSwigWrapperJNI.SerialPortInfo_GetFriendlySerialPortNames(unknown).length, "no names");
    KVXSwigWrapperJNI.delete_SerialPortInfo(unknown);
    KVXSwigWrapperJNI.delete_SerialPortInfo(0);
    Check.throwsWith(NullPointerException.class, "null std::wstring",
        () -> KVXSwigWrapperJNI.new_SerialPortInfo(null), "a null kind");
    Check.equal(null, KVXSwigWrapperJNI.SerialPortInfo_GetSerialPortNames(0), "null self");
    Check.done();
  }
}

// kvx::FoundSerialPort is the record of one serial port while the port finder
// enumerates them: fixed-size texts, cut to fit.
#ifndef kvxFoundSerialPort_h
#define kvxFoundSerialPort_h

namespace kvx
{
struct FoundSerialPort
{
  static constexpr int TextSize = 260;

  char DevicePath[TextSize] = "";   // what a local serial port opens
  char PortName[TextSize] = "";     // the kernel's name of the port (ttyUSB0)
  char FriendlyName[TextSize] = ""; // the /dev/serial/by-id name, else the port name
  int IsUSB = 0;                    // 1 when the device hangs off a USB bus
  char Description[TextSize] = "";  // the driver's name, else from the friendly name
};
} // namespace kvx

#endif

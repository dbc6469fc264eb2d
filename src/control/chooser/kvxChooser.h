// kvx::Chooser turns configuration keys into hardware and writers: the
// display that shows the calibration patterns (with the connectors that reach
// the computers of a display cluster), the byte transports of the projector
// drivers, the camera group, the warp-engine driver of a warping box and the
// output writers that run after a calibration. Everything else in calibration
// control asks the chooser instead of naming hardware classes itself. All
// operations are static; every object returned is new and carries the one
// reference of its creation, which the caller owns.
//
//   kvx::WindowsGDIDisplay *display =
//     kvx::Chooser::ChooseDisplay(static_cast<kvx::WindowsGDIDisplay *>(nullptr));
//   kvx::Chooser::SetOutputRepresentations(names, count);   // takes the strings
//   int err = kvx::Chooser::CreateAdditionalMonochromeWarpingRepresentations(writer);
#ifndef kvxChooser_h
#define kvxChooser_h

#include <functional>
#include <string>
#include <utility>

namespace kvx
{
class CanonCameraGroup;
class CommunicationBase;
class CreateWarpingRepresentation;
class DeprecatedSerialPort;
class DirectXDisplay;
class NetworkDisplay;
class SerialPortCommunication;
class WarpEngine;
class WindowsGDIDisplay;

class Chooser
{
public:
  Chooser() = default;
  Chooser(Chooser const &) = default;
  Chooser &operator=(Chooser const &) = default;

  // The pattern display of the settings "UseFakeDisplay",
  // "UseNetworkDisplay", "UseRepeatedDisplay", "UseSimulatorDisplay" and
  // "UseEmulatorDisplay" (first match wins; a plain GDI display otherwise).
  // The argument only selects the form.
  static WindowsGDIDisplay *ChooseDisplay(WindowsGDIDisplay *);
  // A fake display, or a network display with its connectors.
  static WindowsGDIDisplay *ChooseDisplay(NetworkDisplay *);
  static DirectXDisplay *ChooseDisplay(DirectXDisplay *);

  // The driver of the first output name that is a warp-engine keyword
  // ("SW", "BC", "SO", "SA", exact case), or null.
  static WarpEngine *ChooseWarpEngine();

  // While a factory is set, ChooseWarpEngine returns what it makes (null
  // included) instead of reading the names: the tests of the warp-engine
  // manager hand it scripted engines this way. An empty factory restores the
  // choice by name. May be called from several threads at once, so the
  // factory must be safe to call concurrently. Returns the previous factory.
  using WarpEngineFactory = std::function<WarpEngine *()>;
  static WarpEngineFactory SetWarpEngineFactory(WarpEngineFactory factory);
  // Sets a factory for its lifetime and puts the previous one back.
  class ScopedWarpEngineFactory
  {
  public:
    explicit ScopedWarpEngineFactory(WarpEngineFactory factory)
        : m_Previous(SetWarpEngineFactory(std::move(factory)))
    {
    }
    ~ScopedWarpEngineFactory() { SetWarpEngineFactory(std::move(m_Previous)); }
    ScopedWarpEngineFactory(ScopedWarpEngineFactory const &) = delete;
    ScopedWarpEngineFactory &operator=(ScopedWarpEngineFactory const &) = delete;

  private:
    WarpEngineFactory m_Previous;
  };

  // Replaces the output list and takes over the array and its strings
  // (new[]); the previous list is freed. A non-null array with a count of 0
  // or more is used from now on instead of the key "OutputRepresentation";
  // a null array makes the key count again. Returns 0.
  static int SetOutputRepresentations(char **names, int count);

  // Runs the writers of every listed output name in order on the inputs of
  // `source`: the first failure is returned at the end, the later names
  // still run.
  static int CreateAdditionalMonochromeWarpingRepresentations(CreateWarpingRepresentation *source);
  // Runs the writers that `keyword` selects (exact case; some keywords
  // select two) on the inputs of `source`; the first failure ends it.
  static int CreateAdditionalMonochromeWarpingRepresentations(CreateWarpingRepresentation *source,
                                                              char const *keyword);

  // "SerialPort" or empty: a serial port through the serial server when
  // "UseSerialServer" is "True", else a local one; "PassthroughSerialPort":
  // a port of a TCP-to-serial box. Null (logged) for anything else.
  static SerialPortCommunication *ChooseSerialPort(std::string type);
  // "TCPPort": a TCP socket ("TCPPortV2" "True" gives the newer one);
  // anything else as ChooseSerialPort.
  static CommunicationBase *ChooseCommunication(std::string type);
  // The older serial port of the second-form drivers around the transport
  // of `type`; the Crestron passthrough for "CrestronPassthroughSerialPort";
  // null when the type has no transport.
  static DeprecatedSerialPort *ChooseDeprecatedSerialPort(std::string type);
  // "Server": the Canon group through the camera server; anything else the
  // local Canon group (a type other than "Local" and empty is logged).
  static CanonCameraGroup *ChooseCameraPort(std::string type);

  // The major version of the running kernel, 5 when it cannot be read.
  static int GetOsMajorVersion();

protected:
  // Installs the connectors of the settings "UseVistaSpyder",
  // "UseVYRProjector", "UseFakeRemoteDisplay" and "NetworkScreenType" in the
  // display's remote-computer list.
  static void SetupDisplayConnectors(NetworkDisplay *display);
  // Copies every output file of `writer` to the computers of its network
  // display; the first failure is returned.
  static int UploadFilesToRemoteMachines(CreateWarpingRepresentation *writer);

  static char **m_OutputRepresentations;
  static int m_NumOutputRepresentations;
};
} // namespace kvx

#endif

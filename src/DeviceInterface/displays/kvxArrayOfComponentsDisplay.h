// kvx::ArrayOfComponentsDisplay is a display whose picture is spread over
// several component displays, one per monitor of its layout: a monitor of
// this computer drawn by the local GDI display, or the screen of another
// computer reached through a remote-display connector. Calibration code draws
// on it as on one large screen; every picture, line and text is cut along the
// monitor rectangles and each piece goes to its monitor's component in the
// component's own coordinates. Derived displays create the local display and
// the components and end every push with FinishedPushingBytes.
//
//   class NetworkDisplay : public kvx::ArrayOfComponentsDisplay { ... };
//   display->PushBytes(0, 0, 2048, 768, pixels);   // both monitors' halves
#ifndef kvxArrayOfComponentsDisplay_h
#define kvxArrayOfComponentsDisplay_h

#include "kvxComponentDisplay.h"
#include "kvxComponentDisplayOwner.h"
#include "kvxWindowsGDIDisplay.h"

#include <vector>

namespace kvx
{
class ArrayOfComponentsDisplay : public WindowsGDIDisplay, public ComponentDisplayOwner
{
  kvxTypeMacro(ArrayOfComponentsDisplay, WindowsGDIDisplay);
  kvxNoCopyMacro(ArrayOfComponentsDisplay);

public:
  // The local display's; all four 0 without one.
  void GetFullWindowSizeLocalMachine(int &left, int &top, int &right, int &bottom) const override;
  // The flagged monitors' components become the used ones; with
  // "ClearOnSetArrayToBeUsed" every component is cleared. A count other than
  // the number of monitors is refused (logged, nothing changed).
  void SetDisplaysToBeUsed(int const &count, int const *flags) override;
  // Every used component in order; a negative code ends it at once and no
  // line image is shown. The last component's code otherwise.
  int Clear() override;
  using WindowsGDIDisplay::PushBytes;
  // Cuts the picture along the used monitors; the first failing component's
  // code ends the push, else FinishedPushingBytes's, then the
  // "LocalDisplayDelay" sleep.
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  // The picture as it is to used monitor `monitor`, at its top-left corner.
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override;
  // Parts of the buffer that no used monitor covers stay as they were.
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  // Unclipped, in each touched monitor's coordinates; 0 whatever the
  // components answer.
  int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
               unsigned char const *const colour) override;
  // On every used monitor containing the point, edges included; 0.
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour,
               int const &size) override;
  // Every monitor's edges and overlap lines, drawn through its component;
  // nothing unless the drawing area has the input texture's size.
  void ShowInitialLineImage() override;

  // Releases the components; the local display stays.
  void Uninitialize() override;
  // The local display's picture and then the message, through DrawText.
  int Render(WindowHandle const &window) override;
  int Render() override;

  // Reads the overlaps, "NumMonitorPerRow" and "ClearOnSetArrayToBeUsed".
  virtual void ClassInitialize();
  // Ends a push with the components that received a piece, in monitor
  // order; its code becomes the push's.
  virtual int FinishedPushingBytes(ComponentDisplay **components, int count) = 0;
  virtual int FinishedPushingBytes() = 0;

  WindowsGDIDisplay *GetLocalDisplay() const { return m_LocalDisplay; }
  int GetLocalComputerIndex() const { return m_LocalComputerIndex; }
  bool GetClearOnSetArrayToBeUsed() const { return m_ClearOnSetArrayToBeUsed; }
  // The used components, in monitor order (slots not yet filled are null).
  std::vector<ComponentDisplay *> const &GetUsedComponents() const { return m_UsedComponents; }

  // What the components draw into and send through.
  Display *GetComponentLocalDisplay() const override;
  RemoteDisplayInterface *GetComponentConnector() const override { return nullptr; }

  // Each component holds a reference to its display: when only they are
  // left, the components are let go so that the display can go too.
  void UnRegister() const override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ArrayOfComponentsDisplay() = default;
  ~ArrayOfComponentsDisplay() override;

  // Counted; the display held before is released.
  void SetLocalDisplay(WindowsGDIDisplay *const display);
  // Drops every component and makes room for `count` used ones, all null.
  void AllocateComponents(int const count);
  // Puts a counted reference in used slot `slot`; 149 (logged) outside them.
  int SetComponent(int const slot, ComponentDisplay *const component);
  // The component drawing used monitor i, or null (logged) when there is none.
  ComponentDisplay *GetUsedComponent(int const i) const;
  // The components every monitor that could be used has, in monitor order.
  std::vector<ComponentDisplay *> const &GetAllComponents() const
  {
    return m_HaveAllComponents ? m_AllComponents : m_UsedComponents;
  }

  int m_LocalComputerIndex = -1;
  std::vector<ComponentDisplay *> m_UsedComponents;
  WindowsGDIDisplay *m_LocalDisplay = nullptr;
  bool m_ClearOnSetArrayToBeUsed = true;
  std::vector<ComponentDisplay *> m_AllComponents;
  // Set by the first SetDisplaysToBeUsed, which fills m_AllComponents.
  bool m_HaveAllComponents = false;

private:
  static void ReleaseAll(std::vector<ComponentDisplay *> &components);
  // How many listed components hold a reference to this display.
  int CountReferencesFromComponents() const;

  mutable bool m_ReleasingComponents = false;
};
} // namespace kvx

#endif

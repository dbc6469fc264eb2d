// The mirror of one connected Canon camera: its SDK reference, the last
// values of the settings the calibration uses and the values the camera
// allows for them. Commands store what they read here and broadcast camera
// events to the model's observers (the camera's communications object).
// A CameraModelLegacy is made for an older camera (device subtype 0): the
// commands then lock the camera's controls around property access and
// pictures, read every property when the session opens and skip the capacity.
//
// Created and deleted directly by the communications object. Values are
// written on the camera's command thread and may be read on other threads,
// so each is kept whole (atomic).
#ifndef kvxCanonCameraModel_h
#define kvxCanonCameraModel_h

#include "kvxCameraSdk.h"
#include "kvxCanonEvents.h"

#include <atomic>
#include <mutex>
#include <string>

namespace kvx
{
namespace canon
{
class CameraModel : public Observable
{
public:
  explicit CameraModel(camerasdk::Ref camera);
  ~CameraModel() override = default;
  virtual bool isLegacyModel() const { return false; }

  camerasdk::Ref getCamera() const { return m_Camera; }
  std::string getName() const;

  // Stores the value of 0x100, 0x400, 0x402, 0x403, 0x405, 0x406, 0x407,
  // 0x500, 0x501 or 0x504; any other number is ignored.
  void storeValue(uint32_t property, uint32_t value);
  // Stores the product name (property 2, at most 255 characters).
  void storeText(uint32_t property, char const *text);
  // Stores the allowed values of 0x100, 0x400, 0x402, 0x403, 0x405, 0x406 or
  // 0x407; any other number is ignored.
  void storeDescription(uint32_t property, camerasdk::PropertyDesc const &desc);

  // The stored value of a property storeValue keeps (0x507 too), else 0.
  uint32_t getValue(uint32_t property) const;
  // The stored allowed values, or null for a property without them.
  camerasdk::PropertyDesc const *getDescription(uint32_t property) const;

  uint32_t getEvfOutputDevice() const { return m_EvfOutputDevice; }
  uint32_t getEvfMode() const { return m_EvfMode; }
  uint32_t getEvfDepthOfFieldPreview() const { return m_EvfDepthOfFieldPreview; }
  uint32_t getEvfZoom() const { return m_EvfZoom; }
  void setEvfZoom(uint32_t zoom) { m_EvfZoom = zoom; }
  camerasdk::Point getEvfZoomPosition() const { return {m_EvfZoomPositionX, m_EvfZoomPositionY}; }
  void setEvfZoomPosition(camerasdk::Point p);

  // Camera events reach the observers until the model is muted. A model whose
  // command thread could not be stopped is muted before its observer goes
  // away, so that a late event finds nobody.
  void broadcast(CameraEvent *event) override;
  void mute();

private:
  std::atomic<uint32_t> *Field(uint32_t property);
  camerasdk::PropertyDesc *Description(uint32_t property);

  camerasdk::Ref m_Camera; // not owned
  mutable std::mutex m_NameMutex;
  std::string m_Name;
  std::atomic<uint32_t> m_AEMode{0};
  std::atomic<uint32_t> m_Av{0};
  std::atomic<uint32_t> m_Tv{0};
  std::atomic<uint32_t> m_ISOSpeed{0};
  std::atomic<uint32_t> m_MeteringMode{0};
  std::atomic<uint32_t> m_ExposureCompensation{0};
  std::atomic<uint32_t> m_ImageQuality{0};
  std::atomic<uint32_t> m_EvfMode{0};
  std::atomic<uint32_t> m_EvfOutputDevice{0};
  std::atomic<uint32_t> m_EvfDepthOfFieldPreview{0};
  std::atomic<uint32_t> m_EvfZoom{0};
  std::atomic<int32_t> m_EvfZoomPositionX{0};
  std::atomic<int32_t> m_EvfZoomPositionY{0};
  camerasdk::PropertyDesc m_AEModeDesc{};
  camerasdk::PropertyDesc m_AvDesc{};
  camerasdk::PropertyDesc m_TvDesc{};
  camerasdk::PropertyDesc m_ISOSpeedDesc{};
  camerasdk::PropertyDesc m_MeteringModeDesc{};
  camerasdk::PropertyDesc m_ExposureCompensationDesc{};
  camerasdk::PropertyDesc m_ImageQualityDesc{};
  std::mutex m_BroadcastMutex;
  bool m_Muted = false;
};

class CameraModelLegacy : public CameraModel
{
public:
  using CameraModel::CameraModel;
  bool isLegacyModel() const override { return true; }
};
} // namespace canon
} // namespace kvx

#endif

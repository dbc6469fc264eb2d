// kvx::ImageContainer holds one camera picture of any of four sample types
// together with a code naming the type, so that cameras, image writers and
// filters can pass "a picture" without templates:
//   0 Data2D<unsigned char,1>   monochrome, 8 bits a sample
//   1 Data2D<unsigned short,1>  monochrome, 16 bits a sample
//   2 Data2D<unsigned char,3>   three colours (blue, green, red), 8 bits
//   3 Data2D<unsigned short,3>  three colours, 16 bits
// A new container holds nothing and has type -1.
//
//   kvx::ImageContainer *c = kvx::ImageContainer::New();
//   c->Allocate(2, 640, 480);
//   if (c->GetImageType() == 2) use(c->GetTriColor8bitImageData());
//   c->Release();
#ifndef kvxImageContainer_h
#define kvxImageContainer_h

#include "kvxData2D.h"
#include "kvxObject.h"

namespace kvx
{
class ImageContainer : public Object
{
public:
  kvxTypeMacro(ImageContainer, Object);
  kvxNewMacro(ImageContainer);

  enum
  {
    Monochrome8bit = 0,
    Monochrome16bit = 1,
    TriColor8bit = 2,
    TriColor16bit = 3
  };

  // Each holds the image (counted replacement) and sets the matching type.
  void SetImageData(Data2D<unsigned char, 1> *image);
  void SetImageData(Data2D<unsigned short, 1> *image);
  void SetImageData(Data2D<unsigned char, 3> *image);
  void SetImageData(Data2D<unsigned short, 3> *image);
  void SetImageData(Object *image, int const &type);

  Object *GetImageData() const { return m_ImageData; }
  int GetImageType() const { return m_ImageType; }
  // The held image as the named type; the caller checks the type first.
  Data2D<unsigned char, 1> *GetMonochrome8bitImageData() const;
  Data2D<unsigned short, 1> *GetMonochrome16bitImageData() const;
  Data2D<unsigned char, 3> *GetTriColor8bitImageData() const;
  Data2D<unsigned short, 3> *GetTriColor16bitImageData() const;

  // Types 0 to 3: a new image of that type and size replaces the held one
  // (a failed pixel allocation leaves it without pixels, unreported). Other
  // types: only the code is stored.
  void Allocate(int const &type, int const &width, int const &height);

  // 1 when no image is held or the element count fits the type's channels.
  int CheckImageTypeAndImageAgree() const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ImageContainer() = default;
  ~ImageContainer() override;

private:
  kvxNoCopyMacro(ImageContainer);

  Object *m_ImageData = nullptr;
  int m_ImageType = -1;
};
} // namespace kvx

#endif

#include "kvxCaptionLoaders.h"
#include "kvxTandemtrimTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kvx::frontend;

namespace
{
template <class Control> Control *Named(QWidget *parent, char const *name)
{
  auto *control = new Control(parent);
  control->setObjectName(name);
  return control;
}
} // namespace

TEST(CaptionLoaders, TheMainWindowsMenusButtonsAndOptionsGetTheirTexts)
{
  test::Application();
  test::CatalogInUse english;
  QWidget form;
  form.setWindowTitle("kept");
  auto *bar = new QMenuBar(&form);
  QMenu *file = bar->addMenu("");
  file->setObjectName("menu_file");
  file->addAction("")->setObjectName("menu_file_open");
  file->addAction("")->setObjectName("menu_file_exit");
  auto *search = Named<QPushButton>(&form, "cmdSearch");
  auto *mode = Named<QGroupBox>(&form, "framImageBoundary");
  auto *ratio = Named<QRadioButton>(mode, "optBoundary_2");
  auto *address = Named<QLabel>(&form, "lblConnectTitle");
  new QTimer(&form); // no caption: passed over
  ApplyFormFont(&form);
  LoadCaptionsMain(&form);
  EXPECT_EQ(form.windowTitle(), "kept"); // set elsewhere
  EXPECT_EQ(file->title(), "&File");
  EXPECT_EQ(file->actions().at(0)->text(), "&Open...");
  EXPECT_EQ(file->actions().at(1)->text(), "E&xit");
  EXPECT_EQ(search->text(), "Search");
  EXPECT_EQ(mode->title(), "Calibration Mode");
  EXPECT_EQ(ratio->text(), "With given ratio : (width : height)");
  EXPECT_EQ(address->text(), "IP Address");
  EXPECT_EQ(ratio->font().family(), "MS Sans Serif");
}

TEST(CaptionLoaders, DialogsTakeTheirOwnCaptionAndMissingStringsGiveEmptyOnes)
{
  test::Application();
  test::ScratchFolder scratch;
  scratch.Write("c", "259=Camera Setting\n262=OK\n21=Geometric Correction\n400=OFF\n");
  auto library = std::make_unique<clsLoadString>();
  ASSERT_TRUE(library->LoadResDll(scratch.File("c")));
  SetStringLibrary(std::move(library));
  QWidget camera;
  auto *ok = Named<QPushButton>(&camera, "cmdOK");
  auto *cancel = Named<QPushButton>(&camera, "cmdCancel");
  cancel->setText("before");
  LoadCaptionsCamera(&camera);
  EXPECT_EQ(camera.windowTitle(), "Camera Setting");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(cancel->text(), ""); // string 261 is not in this library

  QWidget geometric;
  auto *off = Named<QRadioButton>(&geometric, "Option1_0");
  LoadCaptionsGeometricCorrection(&geometric);
  EXPECT_EQ(geometric.windowTitle(), "Geometric Correction");
  EXPECT_EQ(off->text(), "OFF");

  QWidget splash;
  auto *version = Named<QLabel>(&splash, "lblSetupVersionTitle");
  LoadCaptionsSplash(&splash);
  EXPECT_EQ(version->text(), "");
  SetStringLibrary(nullptr);
}

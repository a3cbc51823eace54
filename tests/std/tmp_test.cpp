/*
 * Draws a sheet with one 32-pixel row for each of 34 languages and saves it as a PNG for people to
 * look at, without checking anything. Each row selects its language, installs the fonts and picks
 * a theme before drawing, since text and colours follow the current selection.
 */
#include <gtest/gtest.h>
#include "kiv_fonts.h"
#include "kiv_language.h"
#include "kiv_theme.h"
TEST(Tmp, Sheet){ kivLangInit(); kivFontInit(); kivThemeInit();
 juce::Image im(juce::Image::RGB,1700,35*32,true); juce::Graphics g(im);
 // The 18 themes repeat: row 18 uses theme 0 again.
 for(int i=0;i<34;++i){ kivLangSelect(kivLangAt(i)->code); kivFontInstallAll(); kivThemeSelect(kivThemeAt(i%18)->name);
  g.setColour(kivThemeGetAppBGColor()); g.fillRect(0,i*32,1700,32);
  // Draws one column and moves x on by its width.
  int x=5; auto d=[&](juce::String t,int role,int w,KivColour c,float h=18){g.setColour(c); g.setFont(kivFontGet(role,h)); g.drawText(kivLangTranslate(t,role),x,i*32,w,32,33); x+=w;};
  d(kivLangAt(i)->name,0,150,kivThemeGetControlOn(0)); d("APPX_LOGO_Name",1002,190,kivThemeGetControl(1),32); d("KEYDLG_SystemSettings",1001,220,kivThemeGetControl(0)); d("KEYMNU_QSG_EN",1001,330,kivThemeGetDim(0)); d("KEYMNU_SaveAs",1006,200,kivThemeGetControlOn(1)); d("KEY_UI_Output",1003,120,kivThemeGetControl(0)); d("120.5 Pad",1004,110,kivThemeGetControl(0)); d(juce::String::fromUTF8("\uF013 \uF0C7 \uF1DE \uF1E3 \uF2E2 \uF028 \uF3F0"),1,200,kivThemeGetControl(0));
  for(int s=0;s<2;++s)for(int k=0;k<6;++k){g.setColour(kivThemeGetSetColor(KivColourKind(k),s)); g.fillRect(x,i*32+4,12,24); x+=14;}
 }
 juce::File f("/tmp/services/s.png"); f.deleteFile(); juce::FileOutputStream o(f); juce::PNGImageFormat().writeImageToStream(im,o); kivThemeExit(); kivFontExit(); kivLangExit();}

object Form1: TForm1
  Left = 0
  Top = -11
  Width = 2147483647
  Tag = -2147483648
  Color = clBtnFace
  Font.Color = 16711680
  Font.Height = -32
  Font.Charset = RUSSIAN_CHARSET
  Font.Style = []
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  Label1.Font.Style = [fsBold, fsItalic, fsUnderline, fsStrikeOut]
  Visible = True
  Enabled = False
  Cursor = crHandPoint
  OnClick = Button1Click
  Menu = MainMenu1
end

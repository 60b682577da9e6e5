object Form1: TForm1
  Left = 238
  Top = 163
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Тонелла для гитары версия 1.0b'
  ClientHeight = 142
  ClientWidth = 493
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  OnCreate = FormCreate
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 96
    Width = 63
    Height = 13
    Caption = '1-я струна'
    FocusControl = Button1
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 96
    Top = 96
    Width = 63
    Height = 13
    Caption = '2-я струна'
    FocusControl = Button2
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label3: TLabel
    Left = 176
    Top = 96
    Width = 63
    Height = 13
    Caption = '3-я струна'
    FocusControl = Button3
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label4: TLabel
    Left = 256
    Top = 96
    Width = 63
    Height = 13
    Caption = '4-я струна'
    FocusControl = Button4
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label5: TLabel
    Left = 336
    Top = 96
    Width = 63
    Height = 13
    Caption = '5-я струна'
    FocusControl = Button5
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label6: TLabel
    Left = 416
    Top = 96
    Width = 63
    Height = 13
    Caption = '6-я струна'
    FocusControl = Button6
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Button1: TButton
    Left = 8
    Top = 16
    Width = 73
    Height = 73
    Caption = 'E'
    Hint = 'ми первой октавы, 329,6 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 88
    Top = 16
    Width = 73
    Height = 73
    Caption = 'B'
    Hint = 'си малой октавы, 246,9 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 1
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 168
    Top = 16
    Width = 73
    Height = 73
    Caption = 'G'
    Hint = 'соль малой октавы, 196,0 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 2
    OnClick = Button3Click
  end
  object Button4: TButton
    Left = 248
    Top = 16
    Width = 73
    Height = 73
    Caption = 'D'
    Hint = 'ре малой октавы, 146,8 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    OnClick = Button4Click
  end
  object Button5: TButton
    Left = 328
    Top = 16
    Width = 73
    Height = 73
    Caption = 'A'
    Hint = 'ля большой октавы, 110,0 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 4
    OnClick = Button5Click
  end
  object Button6: TButton
    Left = 408
    Top = 16
    Width = 73
    Height = 73
    Caption = 'E'
    Hint = 'ми большой октавы, 82,4 Гц'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 5
    OnClick = Button6Click
  end
  object CheckBox1: TCheckBox
    Left = 320
    Top = 120
    Width = 169
    Height = 17
    Caption = 'Играть ноту без остановки'
    TabOrder = 6
  end
  object MainMenu1: TMainMenu
    Left = 8
    Top = 112
    object N1: TMenuItem
      Caption = 'Программа'
      object N3: TMenuItem
        Caption = 'О программе'
        OnClick = N3Click
      end
      object N4: TMenuItem
        Caption = 'Выход'
        OnClick = N4Click
      end
    end
    object N2: TMenuItem
      Caption = 'Цвет'
      object N5: TMenuItem
        Caption = 'Зеленый'
        Checked = False
        OnClick = N5Click
      end
      object N6: TMenuItem
        Caption = 'Оливковый'
        Checked = False
        OnClick = N6Click
      end
      object N7: TMenuItem
        Caption = 'Белый'
        Checked = False
        OnClick = N7Click
      end
      object N8: TMenuItem
        Caption = 'Не надо...'
        Checked = False
        OnClick = N8Click
      end
    end
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
    Left = 40
    Top = 112
  end
  object Timer2: TTimer
    OnTimer = Timer2Timer
    Left = 72
    Top = 112
  end
  object Timer3: TTimer
    OnTimer = Timer3Timer
    Left = 104
    Top = 112
  end
  object Timer4: TTimer
    OnTimer = Timer4Timer
    Left = 136
    Top = 112
  end
  object Timer5: TTimer
    OnTimer = Timer5Timer
    Left = 168
    Top = 112
  end
  object Timer6: TTimer
    OnTimer = Timer6Timer
    Left = 200
    Top = 112
  end
end

object Form1: TForm1
  object GroupBox1: TGroupBox
    object Panel1: TPanel
      object Button1: TButton
        Caption = 'Deep'
      end
    end
    object Label1: TLabel
    end
  end
  object MainMenu1: TMainMenu
    object N1: TMenuItem
      object N2: TMenuItem
      end
    end
  end
end

object StatusBar1: TStatusBar
  Panels = <
    item
      Width = 50
    end
    item
    end>
end

object Form1: TForm1
  Width = 99999999999999999999
end

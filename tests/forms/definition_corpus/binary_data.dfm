object Form1: TForm1
  Icon.Data = {
    0000010001002020}
end

object Form1: TForm1
  Caption = 'It''s '#1058#1077#1089#1090 +
    ' ok'
  Hint = ''
  Text = #13#10'line'#9'tab'
  Emoji = #55357#56832' and '#55357 +
    #56832
  Raw = 'Текст'
  Long = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +
    'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb'
end

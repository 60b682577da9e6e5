object Memo1: TMemo
  Lines.Strings = (
    'first'
    'second')
end

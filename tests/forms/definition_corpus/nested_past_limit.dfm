object O1: TGroupBox
object O2: TGroupBox
object O3: TGroupBox
object O4: TGroupBox
object O5: TGroupBox
object O6: TGroupBox
object O7: TGroupBox
object O8: TGroupBox
object O9: TGroupBox
object O10: TGroupBox
object O11: TGroupBox
object O12: TGroupBox
object O13: TGroupBox
object O14: TGroupBox
object O15: TGroupBox
object O16: TGroupBox
object O17: TGroupBox
object O18: TGroupBox
object O19: TGroupBox
object O20: TGroupBox
object O21: TGroupBox
object O22: TGroupBox
object O23: TGroupBox
object O24: TGroupBox
object O25: TGroupBox
object O26: TGroupBox
object O27: TGroupBox
object O28: TGroupBox
object O29: TGroupBox
object O30: TGroupBox
object O31: TGroupBox
object O32: TGroupBox
object O33: TGroupBox
object O34: TGroupBox
object O35: TGroupBox
object O36: TGroupBox
object O37: TGroupBox
object O38: TGroupBox
object O39: TGroupBox
object O40: TGroupBox
object O41: TGroupBox
object O42: TGroupBox
object O43: TGroupBox
object O44: TGroupBox
object O45: TGroupBox
object O46: TGroupBox
object O47: TGroupBox
object O48: TGroupBox
object O49: TGroupBox
object O50: TGroupBox
object O51: TGroupBox
object O52: TGroupBox
object O53: TGroupBox
object O54: TGroupBox
object O55: TGroupBox
object O56: TGroupBox
object O57: TGroupBox
object O58: TGroupBox
object O59: TGroupBox
object O60: TGroupBox
object O61: TGroupBox
object O62: TGroupBox
object O63: TGroupBox
object O64: TGroupBox
object O65: TGroupBox
Tag = 1
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end
end

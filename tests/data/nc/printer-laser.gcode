;FLAVOR:Marlin
;Generated in the shape of a slicer with a laser module, 4.13
;MINX:5.0 MINY:5.0 MAXX:25.0 MAXY:15.0
M107 ; laser off
G21 ; millimetres
G90 ; absolute positions
;LAYER:0
;TYPE:OUTLINE
G0 F3000 X5.0 Y5.0
M106 S255 ; laser on
G1 F600 X25.0 Y5.0
G1 X25.0 Y15.0
G1 X5.0 Y15.0
G1 X5.0 Y5.0
M107 ; laser off
;TIME_ELAPSED:12.5
M84 ; motors off

;FLAVOR:Marlin
;Generated in the shape of a 3D-printer slicer
M140 S60
M104 S200
G28 ; home all axes
G92 E0
G1 Z2.0 F3000
G1 X10.1 Y20 Z0.28 F5000.0
G1 X10.1 Y200.0 Z0.28 F1500.0 E15

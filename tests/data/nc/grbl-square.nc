(Generated in the shape of a grbl post-processor)
(Job: square 20 x 10, depth 0.5)
G21
G90
G0 Z5.000
G0 X0.000 Y0.000
M3 S1000
G1 Z-0.500 F100.0
G1 X20.000 Y0.000 F300.0 (bottom edge)
G1 X20.000 Y10.000
G1 X0.000 Y10.000
G1 X0.000 Y0.000
G0 Z5.000
M5
G0 X0 Y0
M2

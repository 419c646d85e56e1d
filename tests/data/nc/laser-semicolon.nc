; LaserBurn-style output
G21
G0 X0 Y0 ; start
G1 X5 Y5 S500

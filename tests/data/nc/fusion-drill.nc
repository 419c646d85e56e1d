%
(1001)
(In the shape of a Fusion 360 post)
(T1  D=3. CR=0. - ZMIN=-2. - drill)
G90 G94 G17
G21
(Drill1)
T1 M6
S5000 M3
G54
G0 X10. Y10.
Z15.
G81 X10. Y10. Z-2. R5. F100.
X20. Y15.
G80
Z15.
M5
M30
%

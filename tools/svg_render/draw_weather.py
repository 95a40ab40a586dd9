#!/usr/bin/env python3
# How the weather drawings in app/assets/svg/weather were made: one-colour line icons on a 24 grid,
# where a cloud in front hides what is behind it with a clear gap (a tinting view keeps only the
# shape, so nothing may overlap). Run it by hand after changing a shape; the build does not run it,
# it uses the SVG files it writes.
import math, os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'app', 'assets', 'svg', 'weather')
INK = '#8A9590'
W = 1.8
CLEAR = 1.5 + W   # gap kept between a shape in front and the outline behind it

def f(v):
    s = ('%.2f' % v).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s

def circ_inter(c1, r1, c2, r2):
    (x1, y1), (x2, y2) = c1, c2
    d = math.hypot(x2 - x1, y2 - y1)
    a = (r1*r1 - r2*r2 + d*d) / (2*d)
    h = math.sqrt(max(r1*r1 - a*a, 0))
    xm, ym = x1 + a*(x2-x1)/d, y1 + a*(y2-y1)/d
    return (xm + h*(y2-y1)/d, ym - h*(x2-x1)/d), (xm - h*(y2-y1)/d, ym + h*(x2-x1)/d)

def arc_pts(c, r, a0, a1, step=0.05):
    n = max(2, int(abs(a1 - a0) * r / step))
    return [(c[0] + r*math.cos(a0 + (a1-a0)*i/n), c[1] + r*math.sin(a0 + (a1-a0)*i/n)) for i in range(n + 1)]

def ang(c, p): return math.atan2(p[1] - c[1], p[0] - c[0])

class Cloud:
    def __init__(self, tx=0, ty=0, s=1.0):
        T = lambda x, y: (tx + (x - 12)*s + 12, ty + (y - 14)*s + 14)
        self.L = (T(7, 14.9), 3.7*s); self.T = (T(12.2, 11.9), 5.1*s); self.R = (T(17.2, 14.6), 4*s)
        self.base = self.L[0][1] + self.L[1]
    def _corners(self):
        (cl, rl), (ct, rt), (cr, rr) = self.L, self.T, self.R
        rt_pt = min(circ_inter(cr, rr, ct, rt), key=lambda p: p[1])
        tl_pt = min(circ_inter(ct, rt, cl, rl), key=lambda p: p[1])
        return rt_pt, tl_pt
    def path(self):
        (cl, rl), (ct, rt), (cr, rr) = self.L, self.T, self.R
        rt_pt, tl_pt = self._corners(); b = self.base
        return 'M%s %s L%s %s A%s %s 0 0 0 %s %s A%s %s 0 0 0 %s %s A%s %s 0 0 0 %s %s Z' % (
            f(cl[0]), f(b), f(cr[0]), f(b), f(rr), f(rr), f(rt_pt[0]), f(rt_pt[1]),
            f(rt), f(rt), f(tl_pt[0]), f(tl_pt[1]), f(rl), f(rl), f(cl[0]), f(b))
    def samples(self):
        (cl, rl), (ct, rt), (cr, rr) = self.L, self.T, self.R
        rt_pt, tl_pt = self._corners(); b = self.base
        pts = [(cl[0] + t*(cr[0]-cl[0]), b) for t in [i/40 for i in range(41)]]
        def ccw(c, r, p0, p1):
            a0, a1 = ang(c, p0), ang(c, p1)
            while a1 > a0: a1 -= 2*math.pi
            return arc_pts(c, r, a0, a1)
        pts += ccw(cr, rr, (cr[0], b), rt_pt) + ccw(ct, rt, rt_pt, tl_pt) + ccw(cl, rl, tl_pt, (cl[0], b))
        return pts
    def dist(self, x, y):
        ds = [math.hypot(x - c[0], y - c[1]) - r for c, r in (self.L, self.T, self.R)]
        (cl, _), (cr, _) = self.L, self.R
        x0, x1, y0, y1 = cl[0], cr[0], min(cl[1], cr[1]), self.base
        if x0 <= x <= x1 and y0 <= y <= y1: ds.append(-1)
        else: ds.append(math.hypot(max(x0 - x, 0, x - x1), max(y0 - y, 0, y - y1)))
        return min(ds)

def polyline(run, every=5):
    pts = run[::every]
    if pts[-1] != run[-1]: pts.append(run[-1])
    return 'M' + ' L'.join('%s %s' % (f(x), f(y)) for x, y in pts)

def clipped(samples, front, closed=True):
    """The parts of an outline (dense samples) that stay clear of the shape in front."""
    ok = [front(*p) > CLEAR for p in samples]
    if all(ok):
        return polyline(samples + ([samples[0]] if closed else []))
    if closed and ok[0] and ok[-1]:
        k = ok.index(False); samples = samples[k:] + samples[:k]; ok = ok[k:] + ok[:k]
    runs, cur = [], []
    for p, good in zip(samples, ok):
        if good: cur.append(p)
        else:
            if len(cur) > 4: runs.append(cur)
            cur = []
    if len(cur) > 4: runs.append(cur)
    return ' '.join(polyline(r) for r in runs)

def circle_samples(c, r): return arc_pts(c, r, 0, 2*math.pi)[:-1]

def circle(c, r):
    return 'M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s' % (f(c[0]-r), f(c[1]), f(r), f(r), f(c[0]+r), f(c[1]), f(r), f(r), f(c[0]-r), f(c[1]))

def dot(c, r=1.1):
    return circle(c, r) + ' Z'

def rays(c, r0, r1, n=8, front=None, start=0.0):
    out = []
    for i in range(n):
        a = 2*math.pi*i/n + start
        seg = [(c[0] + (r0 + (r1-r0)*t/20)*math.cos(a), c[1] + (r0 + (r1-r0)*t/20)*math.sin(a)) for t in range(21)]
        if front:
            keep = []
            for p in seg:
                if front(*p) > CLEAR: keep.append(p)
                else: break
            if len(keep) < 12: continue
            seg = keep
        out.append('M%s %s L%s %s' % (f(seg[0][0]), f(seg[0][1]), f(seg[-1][0]), f(seg[-1][1])))
    return ' '.join(out)

def crescent_samples(c, r):
    c2 = (c[0] + r*0.55, c[1] - r*0.45); r2 = r*0.82
    p1, p2 = circ_inter(c, r, c2, r2)
    a0, a1 = ang(c, p1), ang(c, p2)
    # outer arc: the long way round, away from the cutting circle
    if a1 > a0: a1 -= 2*math.pi
    if a0 - a1 < math.pi: a1 += 2*math.pi if a1 < a0 else 0; 
    outer = arc_pts(c, r, a0, a1)
    if math.hypot(outer[len(outer)//2][0] - c2[0], outer[len(outer)//2][1] - c2[1]) < r2:
        a1 = ang(c, p2) + (2*math.pi if ang(c, p2) < a0 else 0); outer = arc_pts(c, r, a0, a1)
    b0, b1 = ang(c2, outer[-1]), ang(c2, outer[0])
    inner = arc_pts(c2, r2, b0, b1)
    if math.hypot(inner[len(inner)//2][0] - c[0], inner[len(inner)//2][1] - c[1]) > r:
        b1 = b1 - 2*math.pi if b1 > b0 else b1 + 2*math.pi; inner = arc_pts(c2, r2, b0, b1)
    return outer + inner[1:-1]

def drops(points, length=3.0, slant=1.0):
    return ' '.join('M%s %s L%s %s' % (f(x), f(y), f(x - slant), f(y + length)) for x, y in points)

def flake(c, r=2.3):
    return ' '.join('M%s %s L%s %s' % (f(c[0] - r*math.cos(a)), f(c[1] - r*math.sin(a)), f(c[0] + r*math.cos(a)), f(c[1] + r*math.sin(a)))
                    for a in (math.pi/2, math.pi/2 + math.pi/3, math.pi/2 + 2*math.pi/3))

written = []
def sparkle(c, r):
    k = r * 0.28
    return 'M%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s Z' % (
        f(c[0]), f(c[1]-r), f(c[0]+k), f(c[1]-k), f(c[0]+r), f(c[1]), f(c[0]+k), f(c[1]+k),
        f(c[0]), f(c[1]+r), f(c[0]-k), f(c[1]+k), f(c[0]-r), f(c[1]), f(c[0]-k), f(c[1]-k))
def svg(name, title, strokes, fills='', details=''):
    s = ['<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="24" height="24" viewBox="0 0 24 24">',
         '  <title>%s (one colour: the view tints it)</title>' % title,
         '  <path fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (INK, W),
         '        d="%s"/>' % ' '.join(strokes.split())]
    if details:
        s.append('  <path fill="none" stroke="%s" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"' % INK)
        s.append('        d="%s"/>' % ' '.join(details.split()))
    if fills:
        s.append('  <path fill="%s" d="%s"/>' % (INK, ' '.join(fills.split())))
    s.append('</svg>')
    open(os.path.join(OUT, name + '.svg'), 'w').write('\n'.join(s) + '\n')
    written.append(name)

os.makedirs(OUT, exist_ok=True)
# --- skies
svg('sunny', 'Sunny', circle((12, 12), 4.3) + ' ' + rays((12, 12), 7, 9.8))
svg('clear_night', 'Clear night', polyline(crescent_samples((10.6, 13), 7.4) + [crescent_samples((10.6, 13), 7.4)[0]]), sparkle((18.8, 5.2), 2.6))
front = Cloud(2.4, 3.4, 0.8)
svg('partly_cloudy', 'Partly cloudy: the sun behind a cloud',
    front.path() + ' ' + clipped(circle_samples((8.8, 8.6), 3.6), front.dist) + ' ' + rays((8.8, 8.6), 5.8, 7.9, front=front.dist))
svg('partly_cloudy_night', 'Partly cloudy night: the moon behind a cloud', front.path() + ' ' + clipped(crescent_samples((9.4, 9.2), 5.2), front.dist))
back = Cloud(4.2, -3.6, 0.6)
svg('cloudy', 'Cloudy: two clouds', Cloud(-1.4, 1.8, 0.9).path() + ' ' + clipped(back.samples(), Cloud(-1.4, 1.8, 0.9).dist))
svg('overcast', 'Overcast', Cloud(0, -0.6).path() + ' M7 21.4 L17 21.4')
# --- rain and snow: the cloud lifted, something falling under it
up = Cloud(0, -3.4)
rainy = lambda pts, length=3.0: up.path() + ' ' + drops(pts, length)
svg('rain_light', 'Light rain, drizzle', rainy([(9, 17.6), (15, 17.6)], 2.6))
svg('rain', 'Rain', rainy([(8, 17.4), (12.4, 18.6), (16.8, 17.4)]))
svg('rain_heavy', 'Heavy rain, storm', rainy([(7, 17.2), (10.4, 18.6), (13.8, 17.2), (17.2, 18.6)], 3.8))
svg('thunder', 'Thunder shower', up.path() + ' ' + drops([(8, 17.4), (17.4, 17.4)], 3) + ' M13.4 15.8 L10.8 19.2 L13.6 19.2 L11.6 22.6')
svg('hail', 'Thunder shower with hail', up.path() + ' M13.2 15.8 L10.8 19 L13.4 19 L11.6 22.2', dot((7.6, 18.6)) + ' ' + dot((16.8, 18.2)) + ' ' + dot((15.4, 21.8)))
svg('freezing_rain', 'Freezing rain', up.path() + ' ' + drops([(8.2, 17.4), (16.8, 17.4)], 3), details=flake((12.4, 19.8)))
svg('snow_light', 'Light snow', up.path(), details=flake((12, 19.4)))
svg('snow', 'Snow', up.path(), details=flake((8.4, 18.8)) + ' ' + flake((15.6, 18.8)))
svg('snow_heavy', 'Heavy snow, snowstorm', up.path(), details=flake((6.8, 18.2)) + ' ' + flake((12, 20.8)) + ' ' + flake((17.2, 18.2)))
svg('sleet', 'Sleet, rain and snow', up.path() + ' ' + drops([(8.6, 17.4), (16.4, 17.4)], 3), details=flake((12.4, 20)))
# showers: sun or moon behind a cloud with rain or snow
sfront = Cloud(2.4, 0.2, 0.8)
sun_behind = lambda cl: clipped(circle_samples((8.6, 6.4), 3.3), cl.dist) + ' ' + rays((8.6, 6.4), 5.4, 7.3, front=cl.dist)
moon_behind = lambda cl: clipped(crescent_samples((8.8, 6.8), 4.8), cl.dist)
svg('shower', 'Shower rain in the day', sfront.path() + ' ' + sun_behind(sfront) + ' ' + drops([(10.6, 18.6), (15, 18.6), (19.2, 18.6)], 2.8))
svg('shower_night', 'Shower rain at night', sfront.path() + ' ' + moon_behind(sfront) + ' ' + drops([(10.6, 18.6), (15, 18.6), (19.2, 18.6)], 2.8))
svg('snow_shower', 'Snow flurry in the day', sfront.path() + ' ' + sun_behind(sfront), details=flake((11.4, 20.2)) + ' ' + flake((17.4, 20.2)))
svg('snow_shower_night', 'Snow flurry at night', sfront.path() + ' ' + moon_behind(sfront), details=flake((11.4, 20.2)) + ' ' + flake((17.4, 20.2)))
# --- air
svg('fog', 'Mist, fog', Cloud(0, -4.2).path() + ' M4 17.8 L20 17.8 M6.5 21.2 L17.5 21.2')
haze_sun = (12, 13.4)
svg('haze', 'Haze', clipped(circle_samples(haze_sun, 4.2), lambda x, y: 99 if y < 13.4 else -1, closed=True) + ' ' +
    rays(haze_sun, 6.6, 8.8, n=8, front=lambda x, y: 99 if y < 12.2 else -1) + ' M3.6 16 L20.4 16 M6 19.4 L18 19.4 M9 22.6 L15 22.6')
svg('dust', 'Dust, sand', 'M3.4 9 L14.8 9 A3 3 0 1 0 12 5.2 M3.4 13.2 L18 13.2 A3 3 0 1 1 15.2 17.2 M3.4 17.4 L9.6 17.4',
    dot((19.6, 7.4), 0.95) + ' ' + dot((6.4, 20.8), 0.95) + ' ' + dot((20.4, 20.6), 0.95))
# --- temperature
thermo = 'M10 14.4 L10 5 A2 2 0 0 1 14 5 L14 14.4 A4 4 0 1 1 10 14.4 Z'
svg('hot', 'Hot', thermo + ' M12 17.6 L12 7.6', dot((12, 17.6), 1.7), details=circle((19, 5.8), 1.6) + ' ' + rays((19, 5.8), 2.9, 4.1, n=8))
svg('cold', 'Cold', thermo + ' M12 17.6 L12 14.6', dot((12, 17.6), 1.7), details=flake((19, 6), 2.8))
svg('unknown', 'Weather not known', Cloud(0, 1.2).path() + ' M10 11.6 A2 2 0 1 1 12.6 13.4 C12.1 13.6 12 14 12 14.6', dot((12, 17.4), 1.05))
print('wrote', len(written), 'drawings to', os.path.normpath(OUT))

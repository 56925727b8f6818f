"""Picks rows of the program's grids as assistive technology does: finds each grid by its
caption and a cell by its text through AT-SPI, clicks the cell where it says it is, and
checks that the grid took that row. Usage: grid_cells.py LACTORA WORKDIR"""
import subprocess
import sys
import time

import pyatspi

lactora, work = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(('tamam: ' if ok else 'HATA: ') + what, flush=True)
    if not ok:
        failures.append(what)


def apps():
    desk = pyatspi.Registry.getDesktop(0)
    return [desk.getChildAtIndex(i) for i in range(desk.childCount) if desk.getChildAtIndex(i) is not None]


def walk(acc, depth=0):
    if acc is None or depth > 30:
        return
    yield acc
    for i in range(acc.childCount):
        try:
            yield from walk(acc.getChildAtIndex(i), depth + 1)
        except Exception:
            continue


def find(pred, root=None, timeout=20.0):
    end = time.time() + timeout
    while True:
        for r in ([root] if root is not None else apps()):
            for a in walk(r):
                try:
                    if pred(a):
                        return a
                except Exception:
                    pass
        if time.time() > end:
            return None
        time.sleep(0.3)


def by(role, name):
    return lambda a: a.getRoleName() == role and a.name.strip() == name


def extents(a):
    e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def has(a, state):
    return a.getState().contains(state)


def click(a):
    x, y, w, h = extents(a)
    subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2), 'click', '1'], check=True)
    time.sleep(1.0)


def key(*keys):
    subprocess.run(['xdotool', 'key', '--delay', '80'] + list(keys), check=True)


def cells(table):
    return [table.getChildAtIndex(i) for i in range(table.childCount)]


def pick(table, name):
    """Clicks the showing cell of that text; true when the grid made it its current cell."""
    cell = next((c for c in cells(table) if c.getRoleName() == 'table cell' and c.name == name), None)
    check(cell is not None, f'"{table.name}" listesinde "{name}" hücresi var')
    if cell is None:
        return
    x, y, w, h = extents(cell)
    check(has(cell, pyatspi.STATE_SHOWING) and w > 0 and h > 0 and (x, y) != (0, 0),
          f'"{name}" görünüyor ve gerçek yerini söylüyor ({x}, {y}, {w}x{h})')
    click(cell)
    check(has(cell, pyatspi.STATE_SELECTED) and has(cell, pyatspi.STATE_FOCUSED),
          f'tıklanan "{name}" seçili ve odakta')


program = subprocess.Popen([lactora], stdout=open(work + '/lactora.log', 'w'), stderr=subprocess.STDOUT)
try:
    # The demo remembers its login.
    ok = find(by('push button', 'Tamam'))
    check(ok is not None, 'giriş penceresi açıldı')
    click(ok)
    main = find(lambda a: a.getRole() != pyatspi.ROLE_APPLICATION and 'Lactora Programı Sürüm' in a.name)
    check(main is not None, 'ana pencere açıldı')

    # Every location's producers, then one of them picked by its name.
    click(find(by('table cell', 'Tüm Mevkiler'), main))
    accounts = find(by('table', 'Ünvanı/Adı'), main)
    check(accounts is not None, 'hesap listesi adıyla bulundu')
    headers = [c.name for c in cells(accounts) if c.getRoleName() == 'table column header']
    check(headers == ['Ünvanı/Adı'], f'yalnız görünen sütun listelenir: {headers}')
    rows = [c for c in cells(accounts) if c.getRoleName() == 'table cell' and has(c, pyatspi.STATE_SHOWING)]
    check(len(rows) > 4, f'görünen üreticiler: {len(rows)}')
    producer = next(c.name for c in rows[3:] if not has(c, pyatspi.STATE_SELECTED))
    pick(accounts, producer)
    labels = [a.name for a in walk(main) if a.getRoleName() == 'label']
    check(producer in labels, f'ana pencere "{producer}" hesabını gösteriyor')

    # The purchases' "Ekle" menu (the left one of the two), then "Toplu Alış".
    add = min((a for a in walk(main) if a.getRoleName() == 'push button' and a.name.strip() == 'Ekle'),
              key=lambda a: extents(a)[0])
    click(add)
    key('Down', 'Down', 'Return')
    wizard = find(lambda a: a.getRole() != pyatspi.ROLE_APPLICATION and a.name == 'Toplu Alış İşlemleri')
    check(wizard is not None, 'toplu alış penceresi açıldı')
    locations = find(by('table', 'Mevki Seçiniz'), wizard)
    check(locations is not None, 'mevki listesi başlığıyla bulundu')
    headers = [c.name for c in cells(locations) if c.getRoleName() == 'table column header']
    check(headers == ['Mevki Adı'], f'anahtar sütunlar listelenmez: {headers}')
    pick(locations, 'Işıklar Toplama Noktası 1')
    hidden = [c.name for c in cells(locations) if c.getRoleName() == 'table cell' and not has(c, pyatspi.STATE_SHOWING)]
    check(len(hidden) > 0 and 'Yeniköy' in hidden, f'kaydırılıp görünmeyen mevkiler "görünüyor" demez: {hidden}')
    products = find(by('table', 'Alış Yapılacak Ürünü Seçiniz'), wizard)
    check(products is not None, 'ürün listesi başlığıyla bulundu')
    pick(products, 'İNEK SÜTÜ')
finally:
    program.kill()
    program.wait()

print('BAŞARISIZ: ' + '; '.join(failures) if failures else 'hepsi tamam')
sys.exit(1 if failures else 0)

#!/usr/bin/env bash
# Backs drive P: of the build tree's Wine prefix with a small FAT16 image whose
# root holds files made by real tools for the preview road: a text, a JPEG, a
# ZIP, a dBase table, a Photoshop document, two pages of the browser group, a
# text of the preview's size limit, a text of one line of 1 MiB, one of 32,768
# mostly empty lines, an RTF document of one paragraph of 1 MiB at the largest
# characters RTF is given, and two databases for a stand-in DAO engine;
# its folder "kinds" holds two valid files of every extension the preview routes,
# its folder "big" a 5 MB page holding a table of 1000 x 1000 cells, and its folder
# "crafted" the crafted files of write_crafted_files.py (pages, dBase tables of
# millions of cells, RTF of one line of 5 MB, picture headers that foresee seconds
# of decoding or gigabytes of pixels, a ZIP of 40,000 members, and the small text
# previewed after each); its folder "photos" twelve ordinary photos of 600 x 400,
# each with a square of its own colour, and a deleted photo whose first cluster a
# file written after it took; its folder "pages" the pages of many pictures of
# write_picture_pages.py (fifty photos, fifty pictures slow to decode, an album of sixty
# photos of 1600 x 1200, a page of three hundred photos, a line before a picture, a
# page saved with its "_files" folder, an album of 300 photos in its "_files" folder,
# a form of 3.9 MB); and its folder "mixed" sixteen files of
# fifteen kinds a user clicks through (two photos of 800 x 600, each with a square of
# its own colour, two pages with titles, and a picture, text, document, archive or
# table of every other kind); and the folders "storm", "saved", "climb" and
# "pictured" (an RTF document of 1,000 pictures between its words) of
# write_verdict_files.py.
# Usage: map-preview-drive.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/results/tests/preview-drive"
image="$work/preview-fat16.img"
files="$work/files"
rm -rf "$files" "$image"
mkdir -p "$files/ziproot/docs"
cd "$files"
printf 'Preview road\r\nsecond line\r\n' > notes.txt
convert -size 100x50 xc:'#00C000' -quality 95 photo.jpg
echo hello > ziproot/readme.txt
head -c 10000 /dev/zero > ziproot/docs/guide.txt
(cd ziproot && zip -D -q ../bundle.zip readme.txt docs/guide.txt)
rm -rf ziproot
python3 "$source_root/preview/tests/scripts/write_dbf.py" people.dbf
# Left half red, right half blue.
convert -size 20x30 xc:'#FF0000' -size 20x30 xc:'#0000FF' +append -compress RLE picture.psd
for page in page second; do
  printf '<html><body bgcolor="#FFFF00"><p>The %s page</p></body></html>' "$page" > "$page.htm"
done
python3 -W ignore "$source_root/preview/tests/scripts/write_every_kind.py" kinds
python3 "$source_root/preview/tests/scripts/write_crafted_files.py" crafted
python3 "$source_root/preview/tests/scripts/write_picture_pages.py" pages
mkdir -p big
python3 - big/table.html <<'PAGE'
import sys
rows = ''.join('<tr>' + ''.join('<td>%d' % (column % 10) for column in range(1000)) for row in range(1000))
open(sys.argv[1], 'w').write('<html><title>Huge table</title><body><table border=1>' + rows + '</table></body></html>')
PAGE
# A text of exactly the preview's size limit, 5,242,880 bytes.
python3 "$source_root/preview/tests/scripts/write_large_text.py" big.txt
# One line of 1 MiB without a space, as minified XML with an embedded picture has.
python3 "$source_root/preview/tests/scripts/write_long_line_text.py" longline.xml 1048576 0 --no-breaks
# 32,768 lines in 64 KB: "First", 32,766 empty ones and "Last".
python3 -c 'import sys; open(sys.argv[1], "wb").write(b"First\r\n" + b"\r\n" * 32766 + b"Last")' blanklines.txt
# One paragraph of 1 MiB of words at \fs288 (144 points).
python3 - fs288.rtf <<'RTF'
import random, sys
rng = random.Random(288)
words = " ".join(rng.choice(["alpha", "beta", "gamma", "delta", "epsilon"]) for _ in range(170000))
text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs288 First words of the paragraph " + words + \
       " last words of the paragraph}"
open(sys.argv[1], "w").write(text)
RTF
# A database of the stand-in DAO engine's text form (tab-separated), and one of
# no form it knows.
printf '%s\n' 'Pelmo DAO stand-in database' \
  'table	MSysObjects	-2147483646' \
  'table	Customers	0' 'field	Name	text' 'field	Paid	long' 'field	Member	bool' \
  'record	Ada	100	1' 'record	Brian	250	0' 'record	Chloe	\N	1' \
  'table	Orders	0' 'field	Number	long' 'record	1' \
  'query	Big spenders	0' 'query	~sq_cCustomers	5' 'relation	CustomersOrders	0' > orders.mdb
printf 'Standard Jet DB, but not one a database engine can read' > damaged.mdb
mkdir -p photos
colours=(red lime blue yellow cyan magenta '#FF8000' '#8000FF' '#008080' '#808000' '#800000' '#000080')
for i in $(seq 1 12); do
  convert -seed "$i" -size 600x400 plasma:fractal -fill "${colours[i - 1]}" -draw 'rectangle 150,100 450,300' \
    -quality 85 "photos/photo$(printf %02d "$i").jpg"
done
convert -seed 13 -size 600x400 plasma:fractal -fill '#FF80C0' -draw 'rectangle 150,100 450,300' -quality 85 lost.jpg
mkdir -p mixed
convert -seed 21 -size 800x600 plasma:fractal -fill '#FF6000' -draw 'rectangle 200,150 600,450' -quality 85 mixed/m01.jpg
convert -seed 22 -size 800x600 plasma:fractal -fill '#00A0FF' -draw 'rectangle 200,150 600,450' -quality 85 mixed/m16.jpg
for pair in 04:png 06:zip 07:bmp 08:gif 09:xml 10:dbf 11:psd 12:emf 13:tif 14:cab; do
  cp "kinds/first.${pair#*:}" "mixed/m${pair%%:*}.${pair#*:}"
done
# A letter, a text and two saved articles of ordinary sizes (40-200 KB).
python3 - mixed <<'MIXED'
import random, sys
rng = random.Random(92)
words = ["recovered", "holiday", "invoice", "garden", "meeting", "photo", "letter", "account", "summer", "report"]
def sentence(count):
    return " ".join(rng.choice(words) for _ in range(count)).capitalize() + "."
folder = sys.argv[1]
open(folder + "/m02.txt", "w", newline="").write("".join(sentence(12) + "\r\n" for _ in range(2500)))
runs = "".join("{\\b %s} {\\i %s} {\\cf2 %s}\\par\n" % (sentence(4), sentence(6), sentence(5)) for _ in range(400))
open(folder + "/m03.rtf", "w").write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                     "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\\f0\\fs22 " + runs + "}")
for name, title in [("m05.htm", "Page five"), ("m15.html", "Page fifteen")]:
    body = "".join("<h2>%s</h2><p>%s <b>%s</b> <i>%s</i></p>" % (sentence(3), sentence(30), sentence(5), sentence(8))
                   for _ in range(120))
    table = "<table border=1>" + "".join("<tr>" + "<td>%s</td>" % sentence(2) * 5 + "</tr>" for _ in range(40)) + "</table>"
    open(folder + "/" + name, "w").write("<html><head><title>%s</title></head><body>%s%s</body></html>" % (title, body, table))
MIXED
head -c 200000 /dev/urandom > taker.bin
truncate -s 420M "$image"
mkfs.fat -F 16 -n PREVIEW "$image" >/dev/null
MTOOLS_SKIP_CHECK=1 mcopy -i "$image" notes.txt photo.jpg bundle.zip people.dbf picture.psd page.htm second.htm \
  big.txt longline.xml blanklines.txt fs288.rtf orders.mdb damaged.mdb ::/
MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image" kinds big crafted photos pages mixed ::/
# Folders "storm", "saved" and "climb" of write_verdict_files.py: valid photos slow
# to decode, pages that name their pictures by every name Windows knows them by.
# The page naming "saved/Lake pictures" by its 8.3 name is written once mtools gave
# the folder and a photo theirs.
python3 "$source_root/preview/tests/scripts/write_verdict_files.py" .
MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image" storm saved climb pictured ::/
short_name() { MTOOLS_SKIP_CHECK=1 mshortname -i "$image" "::/$1" | sed 's|.*/||'; }
python3 "$source_root/preview/tests/scripts/write_verdict_files.py" --short-page Short.html \
  "$(short_name 'saved/Lake pictures')" "$(short_name 'saved/Lake pictures/Mountain view.jpg')"
MTOOLS_SKIP_CHECK=1 mcopy -i "$image" Short.html ::/saved/
# Written last, so that its clusters are the first free ones once it is deleted:
# the file written next begins on its first cluster.
MTOOLS_SKIP_CHECK=1 mcopy -i "$image" lost.jpg "::/photos/lost photo.jpg"
MTOOLS_SKIP_CHECK=1 mdel -i "$image" "::/photos/lost photo.jpg"
MTOOLS_SKIP_CHECK=1 mcopy -i "$image" taker.bin ::/
# Folder "many": 500 small pictures a user runs through with the keys, and folder
# "burst": twelve valid PNGs of 1200 x 900 clicked in a burst, each of one colour
# of its own (write_many_pictures.py).
python3 "$source_root/preview/tests/scripts/write_many_pictures.py" many
python3 "$source_root/preview/tests/scripts/write_many_pictures.py" burst 12 1200 900 b
MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image" many burst ::/
# The saved page's photos deleted, last, so that nothing written after takes their
# clusters: three of 8.3 names, which lose their first letter, and one of a long name.
for photo in sea.jpg hill.jpg town.jpg 'Harbour at dusk.jpg'; do
  MTOOLS_SKIP_CHECK=1 mdel -i "$image" "::/saved/Trip_files/$photo"
done
PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map p "$image" "$work/mounted-p"

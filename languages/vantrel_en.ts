<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>vantrel::CoreMessages</name>
    <message>
        <source>Adapter antwortet nicht: %1</source>
        <translation>The adapter does not answer: %1</translation>
    </message>
    <message>
        <source>TAP-Zustand %1</source>
        <translation>TAP state %1</translation>
    </message>
    <message>
        <source>%1 Bytes schieben (%2)</source>
        <translation>shifting %1 bytes (%2)</translation>
    </message>
    <message>
        <source>%1 Bytes lesen (%2)</source>
        <translation>reading %1 bytes (%2)</translation>
    </message>
    <message>
        <source>BYPASS laden</source>
        <translation>loading BYPASS</translation>
    </message>
    <message>
        <source>BYPASS-Pfad leeren</source>
        <translation>emptying the BYPASS path</translation>
    </message>
    <message>
        <source>Befehlspfad messen</source>
        <translation>measuring the instruction path</translation>
    </message>
    <message>
        <source>Bausteine zählen</source>
        <translation>counting the chips</translation>
    </message>
    <message>
        <source>IDCODEs lesen</source>
        <translation>reading the IDCODEs</translation>
    </message>
    <message>
        <source>Befehlsregister prüfen</source>
        <translation>checking the instruction registers</translation>
    </message>
    <message>
        <source>Boundary-Register messen</source>
        <translation>measuring the boundary registers</translation>
    </message>
    <message>
        <source>%1 kann nicht in %2 geladen werden: der Befehl hat %3 Bits, das Befehlsregister (INSTRUCTION_LENGTH) %4 Bits. Die BSDL-Datei von %5 prüfen.</source>
        <translation>%1 cannot be loaded into %2: the instruction has %3 bits, the instruction register (INSTRUCTION_LENGTH) %4 bits. Check the BSDL file of %5.</translation>
    </message>
    <message>
        <source>%1 kann nicht in %2 geladen werden: die Befehle von %3 haben %4 Bits, das Befehlsregister (INSTRUCTION_LENGTH) %5 Bits. Die BSDL-Datei von %6 prüfen.</source>
        <translation>%1 cannot be loaded into %2: the instructions of %3 have %4 bits, the instruction register (INSTRUCTION_LENGTH) %5 bits. Check the BSDL file of %6.</translation>
    </message>
    <message>
        <source>Die Kette ist nicht eindeutig lesbar: im BYPASS %1 Bausteine gezählt, beim Lesen der IDCODEs %2. Verbindung, Takt und Versorgung der Platine prüfen.</source>
        <translation>The chain cannot be read unambiguously: %1 chips counted in BYPASS, %2 when reading the IDCODEs. Check the connection, the clock and the board&apos;s power supply.</translation>
    </message>
    <message>
        <source>%1 kann nicht in %2 geladen werden: die Länge des Befehlsregisters von %3 ist unbekannt (BSDL-Datei fehlt, die Kette misst sie nicht eindeutig).</source>
        <translation>%1 cannot be loaded into %2: the instruction register length of %3 is unknown (its BSDL file is missing and the chain does not measure it unambiguously).</translation>
    </message>
    <message>
        <source>Unmögliche Daten aus der Kette: %1 muss im BYPASS 0 liefern, lieferte 1. %2</source>
        <translation>Impossible data from the chain: %1 must give 0 in BYPASS but gave 1. %2</translation>
    </message>
    <message>
        <source>Unmögliche Daten aus der Kette: %1 lieferte den IDCODE %2. %3</source>
        <translation>Impossible data from the chain: %1 gave the IDCODE %2. %3</translation>
    </message>
    <message>
        <source>Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und Gerät), TDO hängt fest oder die Kette ist unterbrochen.</source>
        <translation>A BSDL file does not fit its chip (see the comparison under Manufacturer and Device), TDO is stuck or the chain is broken.</translation>
    </message>
    <message>
        <source>FTDI-Sonde %1 (Bus %2, Gerät %3, Kanal %4): %5</source>
        <translation>FTDI probe %1 (bus %2, device %3, channel %4): %5</translation>
    </message>
    <message>
        <source>keine Zugriffsrechte auf das USB-Gerät. Die udev-Regel packaging/60-vantrel-jtag.rules nach /etc/udev/rules.d kopieren, &quot;udevadm control --reload&quot; ausführen und die Sonde neu einstecken.</source>
        <translation>no access to the USB device. Copy the udev rule packaging/60-vantrel-jtag.rules to /etc/udev/rules.d, run &quot;udevadm control --reload&quot; and plug the probe in again.</translation>
    </message>
    <message>
        <source>von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das Programm beenden und erneut versuchen.</source>
        <translation>in use by another program (debugger, programmer, serial terminal). Close that program and try again.</translation>
    </message>
    <message>
        <source>Kanal %1 ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht lösen. Den Treiber für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer udev-Regel fernhalten.</source>
        <translation>channel %1 is bound to the kernel&apos;s serial driver (ftdi_sio) and cannot be released from it. Unbind ftdi_sio from this channel or keep it away with a udev rule.</translation>
    </message>
    <message>
        <source>die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.</source>
        <translation>the probe is no longer on the USB bus. Plug it in and scan again.</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>beim Öffnen</source>
        <translation>on opening</translation>
    </message>
    <message>
        <source>nach dem Einstellen von Takt und Pins</source>
        <translation>after setting clock and pins</translation>
    </message>
    <message>
        <source>nach einem Fehler</source>
        <translation>after an error</translation>
    </message>
    <message>
        <source>%1 in %2 laden</source>
        <translation>loading %1 into %2</translation>
    </message>
    <message>
        <source>Datenpfad, %1 Bits</source>
        <translation>data path, %1 bits</translation>
    </message>
    <message>
        <source>Takt und Pins einstellen</source>
        <translation>setting clock and pins</translation>
    </message>
    <message>
        <source>Synchronisation %1</source>
        <translation>synchronising %1</translation>
    </message>
    <message>
        <source>TCK auf %1 Hz stellen</source>
        <translation>setting TCK to %1 Hz</translation>
    </message>
    <message>
        <source>Sonde freigeben</source>
        <translation>releasing the probe</translation>
    </message>
    <message>
        <source>MPSSE-Befehle</source>
        <translation>MPSSE commands</translation>
    </message>
    <message>
        <source>USB-Reset</source>
        <translation>USB reset</translation>
    </message>
    <message>
        <source>Puffer leeren</source>
        <translation>flushing the buffers</translation>
    </message>
    <message>
        <source>Latenz-Timer setzen</source>
        <translation>setting the latency timer</translation>
    </message>
    <message>
        <source>Bitmodus zurücksetzen</source>
        <translation>resetting the bit mode</translation>
    </message>
    <message>
        <source>MPSSE-Modus einschalten</source>
        <translation>switching on the MPSSE mode</translation>
    </message>
    <message>
        <source>MPSSE-Antwort: %1 statt %2 Bytes</source>
        <translation>MPSSE reply: %1 instead of %2 bytes</translation>
    </message>
    <message>
        <source>libftdi1 lässt sich nicht einrichten</source>
        <translation>libftdi1 cannot be set up</translation>
    </message>
    <message>
        <source>%1 von %2 Bytes gesendet, %3</source>
        <translation>%1 of %2 bytes sent, %3</translation>
    </message>
    <message>
        <source>nicht geöffnet (%1)</source>
        <translation>not open (%1)</translation>
    </message>
    <message>
        <source>%1 Bytes senden, %2</source>
        <translation>sending %1 bytes, %2</translation>
    </message>
    <message>
        <source>%1 Bytes erwartet, %2 erhalten, %3</source>
        <translation>%1 bytes expected, %2 received, %3</translation>
    </message>
    <message>
        <source>%1 Bytes lesen, %2 erhalten, %3</source>
        <translation>reading %1 bytes, %2 received, %3</translation>
    </message>
    <message>
        <source>USB-Gerät lässt sich nicht öffnen</source>
        <translation>the USB device cannot be opened</translation>
    </message>
    <message>
        <source>dieser FTDI-Chip hat kein MPSSE und taugt nicht für JTAG</source>
        <translation>this FTDI chip has no MPSSE and cannot do JTAG</translation>
    </message>
    <message>
        <source>Kanal %1 antwortet nicht auf MPSSE-Befehle (%2). Nur die Kanäle mit MPSSE taugen für JTAG (FT2232H, FT4232H: A und B; FT2232D, FT232H: A); den Kanal im Layout prüfen.</source>
        <translation>channel %1 does not answer MPSSE commands (%2). Only channels with an MPSSE do JTAG (FT2232H, FT4232H: A and B; FT2232D, FT232H: A); check the channel in the layout.</translation>
    </message>
    <message>
        <source>Kanal %1 antwortet %2 statt 0xFA 0xAA (%3): kein MPSSE-Kanal, oder ein anderes Programm spricht mit ihm.</source>
        <translation>channel %1 answers %2 instead of 0xFA 0xAA (%3): no MPSSE channel, or another program is talking to it.</translation>
    </message>
    <message>
        <source>das Layout %1 (%2) ist für einen %3, die Sonde hat einen %4. Ein Layout für diesen Chip wählen.</source>
        <translation>the layout %1 (%2) is for an %3, the probe has an %4. Choose a layout for this chip.</translation>
    </message>
    <message>
        <source>der Chip lehnt den Befehl %1 ab (%2); er ist kein %3 wie im Layout %4. Ein Layout für diesen Chip wählen.</source>
        <translation>the chip rejects the command %1 (%2); it is no %3 as the layout %4 says. Choose a layout for this chip.</translation>
    </message>
    <message>
        <source>TDO bleibt beim Schieben auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.</source>
        <translation>TDO stays at %1 while shifting: no chip answers. Check the TDO line, the cable and the board&apos;s power supply.</translation>
    </message>
    <message>
        <source>TDO bleibt beim Prüfen der Bausteine auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.</source>
        <translation>TDO stays at %1 while checking the chips: no chip answers. Check the TDO line, the cable and the board&apos;s power supply.</translation>
    </message>
    <message>
        <source>TDO bleibt auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.</source>
        <translation>TDO stays at %1: no chip answers. Check the TDO line, the cable and the board&apos;s power supply.</translation>
    </message>
    <message>
        <source>FTDI-Sonden suchen: %1</source>
        <translation>searching for FTDI probes: %1</translation>
    </message>
    <message>
        <source>Das Netz von %1 wird nicht gesucht: %2</source>
        <translation>The net of %1 is not looked for: %2</translation>
    </message>
    <message>
        <source>%1 hat kein Boundary-Register oder kein EXTEST.</source>
        <translation>%1 has no boundary register or no EXTEST.</translation>
    </message>
    <message>
        <source>der Pin hat keine Ausgangszelle. Einen Ausgangs- oder bidirektionalen Pin wählen.</source>
        <translation>the pin has no output cell. Choose an output or bidirectional pin.</translation>
    </message>
    <message>
        <source>der Pin hat keine Steuerzelle: sein Treiber ließe sich nicht wieder abschalten und könnte gegen einen anderen Treiber am Netz arbeiten.</source>
        <translation>the pin has no control cell: its driver could not be switched off again and might fight another driver on the net.</translation>
    </message>
    <message>
        <source>seine Steuerzelle schaltet auch %1, die dann ebenfalls treiben würden. Einen Pin mit eigener Steuerzelle wählen.</source>
        <translation>its control cell also switches %1, which would drive as well. Choose a pin with a control cell of its own.</translation>
    </message>
    <message>
        <source>Das Netz von %1 wird festgehalten: auf %2 getrieben, las der Pin %3 (eine feste Verbindung oder ein anderer Treiber am Netz). Der Pin wurde sofort abgeschaltet, die Suche beendet.</source>
        <translation>The net of %1 is held: driven %2, the pin read %3 (a tie or another driver on the net). The pin was switched off at once and the check stopped.</translation>
    </message>
    <message>
        <source>Angaben der Sonde lesen</source>
        <translation>reading the probe&apos;s information</translation>
    </message>
    <message>
        <source>JTAG-Verbindung herstellen</source>
        <translation>connecting in JTAG mode</translation>
    </message>
    <message>
        <source>JTAG-Sequenzen</source>
        <translation>JTAG sequences</translation>
    </message>
    <message>
        <source>die Sonde kann kein JTAG (nur SWD), der Boundary-Scan braucht JTAG. Eine Sonde mit JTAG verwenden.</source>
        <translation>the probe has no JTAG (it offers SWD only), and boundary scan needs JTAG. Use a probe with JTAG.</translation>
    </message>
    <message>
        <source>die Antwort auf %1 ist zu kurz: %2 Bytes erwartet, %3 erhalten. Die Sonde neu einstecken.</source>
        <translation>the answer to %1 is too short: %2 bytes expected, %3 came. Plug the probe in again.</translation>
    </message>
    <message>
        <source>die Antwort auf %1 gehört zu einem anderen Befehl (%2). Die Sonde neu einstecken; vielleicht spricht ein anderes Programm mit ihr.</source>
        <translation>the answer to %1 belongs to another command (%2). Plug the probe in again; another program may be talking to it.</translation>
    </message>
    <message>
        <source>die Sonde meldet einen Fehler (DAP_ERROR) bei %1 (%2).</source>
        <translation>the probe reports an error (DAP_ERROR) for %1 (%2).</translation>
    </message>
    <message>
        <source>CMSIS-DAP-Sonde %1 (Bus %2, Gerät %3): %4</source>
        <translation>CMSIS-DAP probe %1 (bus %2, device %3): %4</translation>
    </message>
    <message>
        <source>die Start-Sequenz schlug fehl, die Kette wird nicht benutzt: %1. Die Sequenz berichtigen oder eine andere wählen.</source>
        <translation>the start-up sequence failed, so the chain is not used: %1. Correct the sequence or choose another one.</translation>
    </message>
    <message>
        <source>%1 senden: %2 von %3 Bytes gesendet, %4</source>
        <translation>sending %1: %2 of %3 bytes sent, %4</translation>
    </message>
    <message>
        <source>Antwort auf %1 lesen: %2 Bytes erhalten, %3</source>
        <translation>reading the answer to %1: %2 bytes received, %3</translation>
    </message>
    <message>
        <source>die Sonde hat den USB-Bus verlassen (%1). Einstecken und neu suchen.</source>
        <translation>the probe left the USB bus (%1). Plug it in and scan again.</translation>
    </message>
    <message>
        <source>die Sonde kann laut ihrer Antwort auf %1 kein JTAG (nur SWD), der Boundary-Scan braucht JTAG. Eine Sonde mit JTAG verwenden.</source>
        <translation>by its answer to %1 the probe cannot do JTAG (SWD only), and boundary scan needs JTAG. Use a probe with JTAG.</translation>
    </message>
</context>
<context>
    <name>vantrel::FaultPicture</name>
    <message>
        <source>Pin %1: %2</source>
        <translation>Pin %1: %2</translation>
    </message>
    <message>
        <source>liest falsch</source>
        <translation>reads wrong</translation>
    </message>
</context>
<context>
    <name>vantrel::InstructionText</name>
    <message>
        <source>Liest die Pins; der Baustein arbeitet normal weiter.</source>
        <translation>Reads the pins; the chip goes on working normally.</translation>
    </message>
    <message>
        <source>Lädt Werte in die Boundary-Zellen, ohne die Pins zu verändern.</source>
        <translation>Loads values into the boundary cells without changing the pins.</translation>
    </message>
    <message>
        <source>Treibt die vorgegebenen Pegel an die Pins und liest sie (Test der Platine).</source>
        <translation>Drives the levels set onto the pins and reads them (board test).</translation>
    </message>
    <message>
        <source>Wie EXTEST, für wechselstromgekoppelte Leitungen (Pulse oder Folgen).</source>
        <translation>Like EXTEST, for AC-coupled lines (pulses or trains).</translation>
    </message>
    <message>
        <source>Prüft die Logik im Baustein über die Boundary-Zellen.</source>
        <translation>Tests the chip&apos;s own logic through the boundary cells.</translation>
    </message>
    <message>
        <source>Hält die Pins auf den vorgeladenen Pegeln; der Baustein wird im Pfad übersprungen.</source>
        <translation>Holds the pins at the preloaded levels; the chip is bypassed in the path.</translation>
    </message>
    <message>
        <source>Schaltet alle Ausgänge hochohmig; der Baustein wird übersprungen.</source>
        <translation>Switches every output to high impedance; the chip is bypassed.</translation>
    </message>
    <message>
        <source>Ein-Bit-Register: der Baustein wird im Pfad übersprungen.</source>
        <translation>One-bit register: the chip is bypassed in the path.</translation>
    </message>
    <message>
        <source>Startet den Selbsttest des Bausteins.</source>
        <translation>Starts the chip&apos;s self-test.</translation>
    </message>
    <message>
        <source>Befehl des Herstellers; wählt das Boundary-Register (die Pins können getrieben werden).</source>
        <translation>The maker&apos;s instruction; selects the boundary register (the pins may be driven).</translation>
    </message>
    <message>
        <source>Befehl des Herstellers; wählt das Register %1 (%2 Bit).</source>
        <translation>The maker&apos;s instruction; selects register %1 (%2 bits).</translation>
    </message>
</context>
<context>
    <name>vantrel::InterconnectDialog</name>
    <message>
        <source>Verbindungstest</source>
        <translation>Interconnect test</translation>
    </message>
    <message>
        <source>Platinendatei</source>
        <translation>Board file</translation>
    </message>
    <message>
        <source>Die Bausteine der Platine mit Bezeichner, Kettenposition, BSDL-Datei und Gehäuse, Versorgungsnetze, Netze ohne Treiber und gehaltene Pins (JSON)</source>
        <translation>The board&apos;s chips with reference designator, chain position, BSDL file and package, supply nets, nets not to drive and held pins (JSON)</translation>
    </message>
    <message>
        <source>Wählen…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Netzliste</source>
        <translation>Netlist</translation>
    </message>
    <message>
        <source>aus der Platinendatei</source>
        <translation>from the board file</translation>
    </message>
    <message>
        <source>KiCad-Netzliste, IPC-D-356 oder CSV (refdes,pin,net); leer: die Netzliste, die die Platinendatei nennt</source>
        <translation>KiCad netlist, IPC-D-356 or CSV (refdes,pin,net); empty: the netlist the board file names</translation>
    </message>
    <message>
        <source>Test starten</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>Hält das Dauerschieben an, setzt alle Bausteine in EXTEST und treibt jedes prüfbare Netz von genau einem Pin aus; am Ende sind alle Ausgänge aus.</source>
        <translation>Stops the continuous shift, puts every chip in EXTEST and drives each testable net from exactly one pin; at the end every output is off.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bricht den Test vor dem nächsten Schritt ab; alle Ausgänge werden abgeschaltet.</source>
        <translation>Stops the test before its next pass; every output is switched off.</translation>
    </message>
    <message>
        <source>Bericht speichern…</source>
        <translation>Save report…</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Netze</source>
        <translation>Nets</translation>
    </message>
    <message>
        <source>Pins</source>
        <translation>Pins</translation>
    </message>
    <message>
        <source>Befund</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>Nach dem Test bleiben alle Bausteine in EXTEST, alle Ausgänge aus.</source>
        <translation>After the test every chip stays in EXTEST, all outputs off.</translation>
    </message>
    <message>
        <source>Abgebrochen: alle Ausgänge aus.</source>
        <translation>Cancelled: all outputs off.</translation>
    </message>
    <message>
        <source>Platinendatei wählen</source>
        <translation>Choose board file</translation>
    </message>
    <message>
        <source>Platinendatei (*.json);;Alle Dateien (*)</source>
        <translation>Board file (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Netzliste wählen</source>
        <translation>Choose netlist</translation>
    </message>
    <message>
        <source>Netzliste (*.net *.ipc *.356 *.csv);;Alle Dateien (*)</source>
        <translation>Netlist (*.net *.ipc *.356 *.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Test läuft…</source>
        <translation>Test running…</translation>
    </message>
    <message>
        <source>Test nicht beendet: %1</source>
        <translation>Test not finished: %1</translation>
    </message>
    <message>
        <source>Die Platinendatei %1 nennt keine Netzliste: wählen Sie eine unter „Netzliste“.</source>
        <translation>The board file %1 names no netlist: choose one under “Netlist”.</translation>
    </message>
    <message>
        <source>Verbindungstest abgebrochen; alle Bausteine in EXTEST, alle Ausgänge aus.</source>
        <translation>Interconnect test cancelled; all chips in EXTEST, all outputs off.</translation>
    </message>
    <message numerus="yes">
        <source>Verbindungstest: %n Fehler; alle Bausteine in EXTEST, alle Ausgänge aus.</source>
        <translation>
            <numerusform>Interconnect test: %n fault; all chips in EXTEST, all outputs off.</numerusform>
            <numerusform>Interconnect test: %n faults; all chips in EXTEST, all outputs off.</numerusform>
        </translation>
    </message>
    <message>
        <source>Dieselben Lesungen passen auch zu:</source>
        <translation>The same readings also fit:</translation>
    </message>
    <message>
        <source>doppelter Ring: liest falsch</source>
        <translation>double ring: reads wrong</translation>
    </message>
    <message>
        <source>Bericht speichern</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>JSON-Bericht (*.json)</source>
        <translation>JSON report (*.json)</translation>
    </message>
    <message numerus="yes">
        <source>%n prüfbar</source>
        <translation>
            <numerusform>%n testable</numerusform>
            <numerusform>%n testable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nur beobachtet</source>
        <translation>
            <numerusform>%n observe only</numerusform>
            <numerusform>%n observe only</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nicht prüfbar</source>
        <translation>
            <numerusform>%n untestable</numerusform>
            <numerusform>%n untestable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Versorgung</source>
        <translation>
            <numerusform>%n supply</numerusform>
            <numerusform>%n supply</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nicht getrieben</source>
        <translation>
            <numerusform>%n not driven</numerusform>
            <numerusform>%n not driven</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n gehalten</source>
        <translation>
            <numerusform>%n held</numerusform>
            <numerusform>%n held</numerusform>
        </translation>
    </message>
    <message>
        <source>Kurzschluss (wired-AND)</source>
        <translation>Short (wired-AND)</translation>
    </message>
    <message>
        <source>Kurzschluss (wired-OR)</source>
        <translation>Short (wired-OR)</translation>
    </message>
    <message>
        <source>Kurzschluss</source>
        <translation>Short</translation>
    </message>
    <message>
        <source>Unterbrechung</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>hängt auf 0</source>
        <translation>stuck at 0</translation>
    </message>
    <message>
        <source>hängt auf 1</source>
        <translation>stuck at 1</translation>
    </message>
    <message>
        <source>PASS: keine Fehler.</source>
        <translation>PASS: no faults.</translation>
    </message>
    <message numerus="yes">
        <source>FAIL: %n Fehler.</source>
        <translation>
            <numerusform>FAIL: %n fault.</numerusform>
            <numerusform>FAIL: %n faults.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Netz(e) geprüft</source>
        <translation>
            <numerusform>%n net tested</numerusform>
            <numerusform>%n nets tested</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Vektor(en).</source>
        <translation>
            <numerusform>%n vector.</numerusform>
            <numerusform>%n vectors.</numerusform>
        </translation>
    </message>
    <message>
        <source>Netze: %1</source>
        <translation>Nets: %1</translation>
    </message>
</context>
<context>
    <name>vantrel::NetDialog</name>
    <message>
        <source>kein Boundary-Register</source>
        <translation>no boundary register</translation>
    </message>
    <message>
        <source>kein EXTEST</source>
        <translation>no EXTEST</translation>
    </message>
    <message>
        <source>kein Gehäuse gewählt</source>
        <translation>no package chosen</translation>
    </message>
    <message>
        <source>Netz von %1</source>
        <translation>Net of %1</translation>
    </message>
    <message>
        <source>Netz von %1: kein anderer Pin folgt.</source>
        <translation>Net of %1: no other pin follows.</translation>
    </message>
    <message>
        <source>Netz von %1: %2</source>
        <translation>Net of %1: %2</translation>
    </message>
    <message>
        <source>Nicht geprüft: %1</source>
        <translation>Not checked: %1</translation>
    </message>
    <message>
        <source>Alle Bausteine bleiben in EXTEST, alle Ausgänge aus.</source>
        <translation>Every chip stays in EXTEST, all outputs off.</translation>
    </message>
</context>
<context>
    <name>vantrel::PaintBox</name>
    <message>
        <source>high (1)</source>
        <translation>high (1)</translation>
    </message>
    <message>
        <source>low (0)</source>
        <translation>low (0)</translation>
    </message>
    <message>
        <source>hochohmig (Z)</source>
        <translation>high-impedance (Z)</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Pin %1</source>
        <translation>Pin %1</translation>
    </message>
    <message>
        <source>keine Boundary-Scan-Zelle</source>
        <translation>no boundary-scan cell</translation>
    </message>
    <message>
        <source>Funktion: %1</source>
        <translation>Function: %1</translation>
    </message>
    <message>
        <source>Zellen: %1</source>
        <translation>Cells: %1</translation>
    </message>
    <message>
        <source>Eingang gelesen: %1</source>
        <translation>Input read: %1</translation>
    </message>
    <message>
        <source>Ausgang soll: %1</source>
        <translation>Output requested: %1</translation>
    </message>
    <message>
        <source>Farben der Pins (zuletzt gelesener Zustand)</source>
        <translation>Pin colours (state read last)</translation>
    </message>
    <message>
        <source>noch nicht gelesen oder ohne Boundary-Scan-Zelle</source>
        <translation>not read yet or without a boundary-scan cell</translation>
    </message>
    <message>
        <source>Symbole im Pin-Baum</source>
        <translation>Symbols in the pin tree</translation>
    </message>
    <message>
        <source>Pin ohne Boundary-Scan-Zelle</source>
        <translation>pin without a boundary-scan cell</translation>
    </message>
    <message>
        <source>Eingang</source>
        <translation>input</translation>
    </message>
    <message>
        <source>Ausgang</source>
        <translation>output</translation>
    </message>
    <message>
        <source>bidirektional</source>
        <translation>bidirectional</translation>
    </message>
    <message>
        <source>Steuerzelle</source>
        <translation>control cell</translation>
    </message>
    <message>
        <source>Takt</source>
        <translation>clock</translation>
    </message>
    <message>
        <source>nur beobachtbar</source>
        <translation>observe only</translation>
    </message>
    <message>
        <source>Ausgang soll high treiben</source>
        <translation>output requested high</translation>
    </message>
    <message>
        <source>Ausgang soll low treiben</source>
        <translation>output requested low</translation>
    </message>
    <message>
        <source>Ausgang hochohmig oder noch offen</source>
        <translation>output high-impedance or not yet set</translation>
    </message>
    <message>
        <source>zuletzt high gelesen</source>
        <translation>read high last</translation>
    </message>
    <message>
        <source>zuletzt low gelesen</source>
        <translation>read low last</translation>
    </message>
    <message>
        <source>noch nicht gelesen</source>
        <translation>not read yet</translation>
    </message>
    <message>
        <source>Mausrad: zoomen &amp;middot; Ziehen: verschieben &amp;middot; Doppelklick: Pin umschalten</source>
        <translation>Mouse wheel: zoom &amp;middot; drag: pan &amp;middot; double-click: switch the pin</translation>
    </message>
    <message>
        <source>Einpassen: das ganze Gehäuse zeigen</source>
        <translation>Fit: show the whole package</translation>
    </message>
    <message>
        <source>getrieben 1, liest 0</source>
        <translation>driven 1, reads 0</translation>
    </message>
    <message>
        <source>getrieben 0, liest 1</source>
        <translation>driven 0, reads 1</translation>
    </message>
    <message>
        <source>Konflikt: %1</source>
        <translation>Conflict: %1</translation>
    </message>
    <message>
        <source>Konflikt: getrieben, anderen Pegel gelesen</source>
        <translation>Conflict: driven, the other level read</translation>
    </message>
</context>
<context>
    <name>vantrel::PanelRecording</name>
    <message>
        <source>Beobachten</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>Im Vergleich beachten</source>
        <translation>Include in comparisons</translation>
    </message>
    <message>
        <source>Im Vergleich ignorieren</source>
        <translation>Ignore in comparisons</translation>
    </message>
</context>
<context>
    <name>vantrel::PinDriveMenu</name>
    <message>
        <source>Kein Baustein gewählt.</source>
        <translation>No chip chosen.</translation>
    </message>
    <message>
        <source>Unter %1 treibt der Baustein keine Pins: wählen Sie EXTEST, um Pegel vorzugeben.</source>
        <translation>Under %1 the chip drives no pins: choose EXTEST to set levels.</translation>
    </message>
    <message>
        <source>%1 hat keine Steuerzelle und kann nicht hochohmig werden.</source>
        <translation>%1 has no control cell and cannot go high-impedance.</translation>
    </message>
    <message>
        <source>Pin auf 1 treiben</source>
        <translation>Drive the pin to 1</translation>
    </message>
    <message>
        <source>Pin auf 0 treiben</source>
        <translation>Drive the pin to 0</translation>
    </message>
    <message>
        <source>Treiber abschalten: der Pin wird hochohmig</source>
        <translation>Switch the driver off: the pin goes high-impedance</translation>
    </message>
    <message>
        <source>Dieser Pin hat keine Steuerzelle: sein Treiber ist immer eingeschaltet.</source>
        <translation>This pin has no control cell: its driver is always on.</translation>
    </message>
    <message>
        <source>wie gelesen übernehmen</source>
        <translation>take over as read</translation>
    </message>
    <message>
        <source>Den zuletzt gelesenen Pegel (%1) als Vorgabe übernehmen</source>
        <translation>Drive the level read last (%1)</translation>
    </message>
    <message>
        <source>Noch kein Pegel gelesen: erst einmal schieben.</source>
        <translation>No level read yet: shift once first.</translation>
    </message>
    <message>
        <source>Steuerzelle %1 schaltet auch %2</source>
        <translation>Control cell %1 also switches %2</translation>
    </message>
    <message>
        <source>1, 0 oder Z an diesem Pin schaltet die Treiber aller Pins dieser Steuerzelle ein oder aus.</source>
        <translation>1, 0 or Z on this pin switches the drivers of all pins of this control cell on or off.</translation>
    </message>
    <message>
        <source>Netz dieses Pins finden</source>
        <translation>Find this pin&apos;s net</translation>
    </message>
    <message>
        <source>Erst das Dauerschieben anhalten.</source>
        <translation>Stop the continuous shift first.</translation>
    </message>
    <message>
        <source>Alle Bausteine in EXTEST mit allen Ausgängen aus, nur dieser Pin treibt abwechselnd 1 und 0: die Pins, die jedes Mal folgen, liegen an seinem Netz. Danach bleibt alles in EXTEST, alle Ausgänge aus.</source>
        <translation>Every chip in EXTEST with all outputs off, only this pin drives 1 and 0 in turn: the pins that follow each time are on its net. Afterwards everything stays in EXTEST, all outputs off.</translation>
    </message>
    <message>
        <source>Dieser Pin kann nicht treiben.</source>
        <translation>This pin cannot drive.</translation>
    </message>
</context>
<context>
    <name>vantrel::PinSearch</name>
    <message>
        <source>Pin suchen (Name oder Nummer)</source>
        <translation>Find a pin (name or number)</translation>
    </message>
    <message>
        <source>Findet einen Pin nach Portname oder Gehäuse-Bezeichnung (z. B. PB3, 12, AC17); Eingabe springt zum nächsten Treffer</source>
        <translation>Finds a pin by port name or package designator (e.g. PB3, 12, AC17); Enter jumps to the next match</translation>
    </message>
</context>
<context>
    <name>vantrel::PinTree</name>
    <message>
        <source>Doppelklick, Tasten 1, 0, Z oder Rechtsklick: Pegel vorgeben</source>
        <translation>Double-click, keys 1, 0, Z or right-click: set the level</translation>
    </message>
    <message>
        <source>Konflikt: %1</source>
        <translation>Conflict: %1</translation>
    </message>
</context>
<context>
    <name>vantrel::SvfPlayDialog</name>
    <message>
        <source>SVF abspielen</source>
        <translation>Play SVF</translation>
    </message>
    <message>
        <source>Datei: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Hält nach der laufenden Anweisung an; der TAP geht nach Run-Test/Idle, danach wird die Kette neu gelesen.</source>
        <translation>Stops after the statement being played; the TAP goes to Run-Test/Idle, then the chain is read again.</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Spielt ab…</source>
        <translation>Playing…</translation>
    </message>
    <message>
        <source>Der Adapter ist nicht mehr da.</source>
        <translation>The adapter is gone.</translation>
    </message>
    <message>
        <source>Prüft die Datei…</source>
        <translation>Checking the file…</translation>
    </message>
    <message>
        <source>Nicht abgespielt, nichts gesendet: %1</source>
        <translation>Not played, nothing sent: %1</translation>
    </message>
    <message>
        <source>Abgebrochen %1: %2</source>
        <translation>Cancelled %1: %2</translation>
    </message>
    <message>
        <source>Abgebrochen %1; der TAP steht in Run-Test/Idle.</source>
        <translation>Cancelled %1; the TAP stands in Run-Test/Idle.</translation>
    </message>
    <message>
        <source>Angehalten %1: %2</source>
        <translation>Stopped %1: %2</translation>
    </message>
    <message>
        <source>Abweichung: %1</source>
        <translation>Mismatch: %1</translation>
    </message>
    <message>
        <source>Bestanden: %1 Anweisungen, %2 Scans, %3 davon mit TDO verglichen.</source>
        <translation>Passed: %1 statements, %2 scans, %3 of them with TDO compared.</translation>
    </message>
    <message>
        <source>nach Byte %1</source>
        <translation>after byte %1</translation>
    </message>
    <message>
        <source>nach Zeile %1</source>
        <translation>after line %1</translation>
    </message>
    <message>
        <source>Die Kette wurde neu gelesen.</source>
        <translation>The chain was read again.</translation>
    </message>
</context>
<context>
    <name>vantrel::TckControl</name>
    <message>
        <source>„%1“ ist keine Frequenz. Beispiele: 500 kHz, 6 MHz, 1.5 MHz.</source>
        <translation>“%1” is not a frequency. Examples: 500 kHz, 6 MHz, 1.5 MHz.</translation>
    </message>
    <message>
        <source>TCK auf %1 gestellt.</source>
        <translation>TCK set to %1.</translation>
    </message>
    <message>
        <source>TCK %1 gewünscht, %2 eingestellt: der nächste Takt, den die Sonde erzeugen kann.</source>
        <translation>TCK %1 asked for, %2 set: the nearest clock the probe can make.</translation>
    </message>
    <message>
        <source>TCK</source>
        <translation>TCK</translation>
    </message>
    <message>
        <source>Der Takt der Sonde (TCK). Einen Wert wählen oder eingeben (z. B. 500 kHz, 6 MHz) und mit der Eingabetaste bestätigen; die Sonde stellt den nächsten Takt ein, den sie erzeugen kann, höchstens %1. Er gilt für diese Sonde auch beim nächsten Start.</source>
        <translation>The probe&apos;s clock (TCK). Choose a value or type one (e.g. 500 kHz, 6 MHz) and press Enter; the probe sets the nearest clock it can make, at most %1. It stays with this probe for the next start too.</translation>
    </message>
</context>
<context>
    <name>vantrel::TfBSDLFolders</name>
    <message>
        <source>BSDL-Ordner</source>
        <translation>BSDL folders</translation>
    </message>
    <message>
        <source>Bausteine werden zuerst im Datenordner des Programms gesucht, dann in diesen Ordnern und ihren Unterordnern:</source>
        <translation>Chips are looked up in the program&apos;s data folder first, then in these folders and their sub-folders:</translation>
    </message>
    <message>
        <source>Hinzufügen…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>Einen Ordner mit BSDL-Dateien zur Bibliothek hinzufügen</source>
        <translation>Add a folder of BSDL files to the library</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Die gewählten Ordner aus der Bibliothek nehmen (die Dateien bleiben, wo sie sind)</source>
        <translation>Take the chosen folders out of the library (the files stay where they are)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>BSDL-Ordner hinzufügen</source>
        <translation>Add a BSDL folder</translation>
    </message>
</context>
<context>
    <name>vantrel::TfInfo</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>wird gemessen …</source>
        <translation>measuring …</translation>
    </message>
    <message>
        <source>License</source>
        <translation>License</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Rating</translation>
    </message>
    <message>
        <source>Operating System</source>
        <translation>Operating System</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>Harddisk</source>
        <translation>Harddisk</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Benchmark</source>
        <translation>Benchmark</translation>
    </message>
    <message>
        <source>No x86 compatible CPU</source>
        <translation>No x86 compatible CPU</translation>
    </message>
    <message>
        <source>not tested</source>
        <translation>not tested</translation>
    </message>
    <message>
        <source>Schließt dieses Fenster</source>
        <translation>Closes this window</translation>
    </message>
    <message>
        <source>Misst Speicher, Festplatte und Prozessor dieses Rechners (dauert einige Sekunden)</source>
        <translation>Measures the memory, disk and processor of this computer (takes a few seconds)</translation>
    </message>
</context>
<context>
    <name>vantrel::TfMain</name>
    <message>
        <source>Vantrel JTAG Interface (Bus %1, Gerät %2)</source>
        <translation>Vantrel JTAG Interface (bus %1, device %2)</translation>
    </message>
    <message>
        <source>JTAG-Adapter an Bus %1, Gerät %2. Auswählen und mit dem Knopf darüber die Kette neu einlesen.</source>
        <translation>JTAG adapter on bus %1, device %2. Select it and use the button above to read the chain again.</translation>
    </message>
    <message>
        <source>antwortet nicht auf die Frage nach der Firmware</source>
        <translation>does not answer the firmware query</translation>
    </message>
    <message>
        <source>andere Firmware (Typ %1) statt der JTAG-Firmware</source>
        <translation>runs other firmware (type %1) instead of the JTAG firmware</translation>
    </message>
    <message>
        <source>Vantrel-Adapter (Bus %1, Gerät %2): %3</source>
        <translation>Vantrel adapter (bus %1, device %2): %3</translation>
    </message>
    <message>
        <source>Dieser Adapter %1 und kann keine JTAG-Kette lesen. Spielen Sie die JTAG-Firmware auf und stecken Sie ihn neu an.</source>
        <translation>This adapter %1 and cannot read a JTAG chain. Load the JTAG firmware onto it and plug it in again.</translation>
    </message>
    <message>
        <source>%1
Hersteller: %2
IDCODE: 0x%3</source>
        <translation>%1
Manufacturer: %2
IDCODE: 0x%3</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>BSDL-Datei: %1</source>
        <translation>BSDL file: %1</translation>
    </message>
    <message>
        <source>Keine BSDL-Datei gefunden</source>
        <translation>No BSDL file found</translation>
    </message>
    <message>
        <source>Vantrel Boundary Scan Tool
Ein Werkzeug zum Testen von Baugruppen über IEEE 1149.1 (JTAG) Boundary Scan mit dem Vantrel USB-Adapter.

Kontakt: über die Projektseite.

Haftungsausschluss: Die Software wird ohne jede Gewährleistung bereitgestellt. Für Schäden, die durch die Benutzung der Software oder der angeschlossenen Hardware entstehen, wird keine Haftung übernommen.</source>
        <translation>Vantrel Boundary Scan Tool
A tool for testing boards through IEEE 1149.1 (JTAG) boundary scan with the Vantrel USB adapter.

Contact: through the project page.

Disclaimer: The software is provided without any warranty. No liability is accepted for damage caused by using the software or the connected hardware.</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Programm, Lizenz, Änderungen und Systemleistung</source>
        <translation>Program, licence, changes and system performance</translation>
    </message>
    <message>
        <source>Die Kette des gewählten Adapters neu einlesen</source>
        <translation>Read the chain of the selected adapter again</translation>
    </message>
    <message>
        <source>Wählen Sie ein Interface aus der Liste oder schließen Sie ein Vantrel mit der JTAG Firmware an.</source>
        <translation>Choose an interface from the list or connect a Vantrel with the JTAG firmware.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 ließ sich nicht lesen (%2). Sie wurde als %3 aufbewahrt; es gelten die Standardwerte.</source>
        <translation>The settings file %1 could not be read (%2). It was kept as %3; the defaults apply.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 ist schreibgeschützt: Änderungen werden nicht gespeichert.</source>
        <translation>The settings file %1 is read-only: changes are not saved.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 bleibt unverändert (%2): Änderungen werden nicht gespeichert.</source>
        <translation>The settings file %1 is left unchanged (%2): changes are not saved.</translation>
    </message>
    <message>
        <source>Die beschädigte Einstellungsdatei wurde als %1 aufbewahrt.</source>
        <translation>The damaged settings file was kept as %1.</translation>
    </message>
    <message>
        <source>keine gewöhnliche Datei</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>die Datei ist zu groß</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>Zeile %1, Spalte %2: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>das Wurzelelement ist nicht %1</source>
        <translation>the root element is not %1</translation>
    </message>
    <message>
        <source>BSDL-Ordner…</source>
        <translation>BSDL Folders…</translation>
    </message>
    <message>
        <source>Die Ordner der BSDL-Bibliothek ansehen, hinzufügen und entfernen</source>
        <translation>View, add and remove the folders of the BSDL library</translation>
    </message>
    <message>
        <source>%1, Kanal %2 (Bus %3, Gerät %4)</source>
        <translation>%1, channel %2 (bus %3, device %4)</translation>
    </message>
    <message>
        <source>%1, Kanal %2, Seriennummer %3 (Bus %4, Gerät %5)</source>
        <translation>%1, channel %2, serial number %3 (bus %4, device %5)</translation>
    </message>
    <message>
        <source>FTDI-Sonde an Bus %1, Gerät %2, Kanal %3. Auswählen und mit dem Knopf darüber die Kette neu einlesen.</source>
        <translation>FTDI probe on bus %1, device %2, channel %3. Select it and read the chain again with the button above.</translation>
    </message>
    <message>
        <source>Fehler: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Weicht von seiner BSDL-Datei ab: Einzelheiten im Feld unter dem Namen.</source>
        <translation>Disagrees with its BSDL file: details in the field under the name.</translation>
    </message>
    <message>
        <source>Der simulierte Adapter hat sein Szenario abgelehnt: %1</source>
        <translation>The simulated adapter refused its scenario: %1</translation>
    </message>
    <message>
        <source>%1, CMSIS-DAP (Bus %2, Gerät %3)</source>
        <translation>%1, CMSIS-DAP (bus %2, device %3)</translation>
    </message>
    <message>
        <source>%1, CMSIS-DAP, Seriennummer %2 (Bus %3, Gerät %4)</source>
        <translation>%1, CMSIS-DAP, serial number %2 (bus %3, device %4)</translation>
    </message>
    <message>
        <source>CMSIS-DAP-Sonde an Bus %1, Gerät %2. Auswählen und mit dem Knopf darüber die Kette neu einlesen.</source>
        <translation>CMSIS-DAP probe on bus %1, device %2. Select it and read the chain again with the button above.</translation>
    </message>
    <message>
        <source>Verbindungstest…</source>
        <translation>Interconnect test…</translation>
    </message>
    <message>
        <source>Die Verbindungen der Platine am gewählten Adapter prüfen: Kurzschlüsse, Unterbrechungen, hängende Netze</source>
        <translation>Test the wiring of the board on the chosen adapter: shorts, opens, stuck nets</translation>
    </message>
    <message>
        <source>SVF</source>
        <translation>SVF</translation>
    </message>
    <message>
        <source>SVF abspielen…</source>
        <translation>Play SVF…</translation>
    </message>
    <message>
        <source>Eine SVF- oder XSVF-Datei über die Sonde des gewählten Adapters abspielen</source>
        <translation>Play an SVF or XSVF file through the chosen adapter&apos;s probe</translation>
    </message>
    <message>
        <source>Start-Sequenz…</source>
        <translation>Start-up sequence…</translation>
    </message>
    <message>
        <source>Eine SVF-Datei, die nach jedem Einlesen der Kette dieser Sonde abgespielt wird, bevor etwas getrieben wird (für Bausteine, die erst danach Boundary-Scan erlauben)</source>
        <translation>An SVF file played after every read of this probe&apos;s chain, before anything is driven (for chips that allow boundary scan only after it)</translation>
    </message>
    <message>
        <source>Start-Sequenz entfernen</source>
        <translation>Remove start-up sequence</translation>
    </message>
    <message>
        <source>SVF abspielen</source>
        <translation>Play SVF</translation>
    </message>
    <message>
        <source>SVF-Dateien (*.svf *.xsvf);;Alle Dateien (*)</source>
        <translation>SVF files (*.svf *.xsvf);;All files (*)</translation>
    </message>
    <message>
        <source>Start-Sequenz wählen</source>
        <translation>Choose start-up sequence</translation>
    </message>
</context>
<context>
    <name>vantrel::TfScanChain</name>
    <message>
        <source>Hersteller</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Gerät</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Pinout</source>
        <translation>Pinout</translation>
    </message>
    <message>
        <source>Nur Pins anzeigen die JTAG-fähig sind</source>
        <translation>Show only JTAG-capable pins</translation>
    </message>
    <message>
        <source>Blendet Pins ohne Boundary-Scan-Zelle aus, etwa Versorgung und Masse. Sie bleiben im Bild.</source>
        <translation>Hides pins without a boundary-scan cell, such as supply and ground. They stay in the picture.</translation>
    </message>
    <message>
        <source>Instruktion</source>
        <translation>Instruction</translation>
    </message>
    <message>
        <source>Einmal schieben</source>
        <translation>Shift once</translation>
    </message>
    <message>
        <source>Einmal schieben: liest alle Pins ein und gibt die vorgegebenen Pegel aus (nur mit geladener Instruktion).</source>
        <translation>Shift once: reads all pins and puts out the requested levels (only with an instruction loaded).</translation>
    </message>
    <message>
        <source>Dauernd schieben: liest und schreibt die Pins fortlaufend, bis Sie diesen Knopf erneut drücken.</source>
        <translation>Shift continuously: reads and writes the pins over and over until you press this button again.</translation>
    </message>
    <message>
        <source>TAP-Reset</source>
        <translation>TAP reset</translation>
    </message>
    <message>
        <source>TAP-Reset: setzt die Testlogik aller Bausteine zurück (sie laden IDCODE), beendet das Dauerschieben und gibt die Pins frei.</source>
        <translation>TAP reset: resets the test logic of all chips (they load IDCODE), stops continuous shifting and releases the pins.</translation>
    </message>
    <message>
        <source>Die Bausteine der Kette, der TDO-nächste zuerst.</source>
        <translation>The chips of the chain, the one nearest TDO first.</translation>
    </message>
    <message>
        <source>Das Gehäuse, dessen Pin-Belegung Baum und Bild zeigen.</source>
        <translation>The package whose pin map the tree and the picture show.</translation>
    </message>
    <message>
        <source>Das Gehäuse mit den gelesenen Pegeln. Rechtsklick auf einen Pin: Pegel vorgeben.</source>
        <translation>The package with the levels read. Right-click on a pin: set its level.</translation>
    </message>
    <message>
        <source>Wählen Sie oben oder im Baum links einen Baustein der Kette.</source>
        <translation>Choose a chip of the chain above or in the tree on the left.</translation>
    </message>
    <message>
        <source>Keine Bausteine in der Kette gefunden.</source>
        <translation>No chips found in the chain.</translation>
    </message>
    <message>
        <source>Dauerschieben angehalten: TAP-Reset.</source>
        <translation>Continuous shifting stopped: TAP reset.</translation>
    </message>
    <message>
        <source>Kein Baustein gewählt</source>
        <translation>No chip chosen</translation>
    </message>
    <message>
        <source>Keine Instruktion geladen</source>
        <translation>No instruction loaded</translation>
    </message>
    <message>
        <source>Instruktion: %1</source>
        <translation>Instruction: %1</translation>
    </message>
    <message>
        <source>Dauerschieben: %1 Zyklen/s</source>
        <translation>Continuous shifting: %1 cycles/s</translation>
    </message>
    <message>
        <source>Dauerschieben läuft</source>
        <translation>Continuous shifting running</translation>
    </message>
    <message>
        <source>Fehler: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>%1: Datei %2, Baustein %3</source>
        <translation>%1: file %2, chip %3</translation>
    </message>
    <message>
        <source>Abgleich mit der BSDL-Datei</source>
        <translation>Checked against the BSDL file</translation>
    </message>
    <message>
        <source>Stimmt mit der BSDL-Datei überein</source>
        <translation>Matches the BSDL file</translation>
    </message>
    <message>
        <source>BSDL-Datei weicht ab: </source>
        <translation>BSDL file differs: </translation>
    </message>
    <message>
        <source>Hinweis: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>IR-Länge</source>
        <translation>IR length</translation>
    </message>
    <message>
        <source>IR-Capture</source>
        <translation>IR capture</translation>
    </message>
    <message>
        <source>Boundary-Länge</source>
        <translation>boundary length</translation>
    </message>
    <message>
        <source>IDCODE-Version</source>
        <translation>IDCODE version</translation>
    </message>
    <message>
        <source>Die Kette ließ sich nicht lesen: %1</source>
        <translation>The chain could not be read: %1</translation>
    </message>
    <message>
        <source>Kette neu gelesen: %1 nutzt jetzt %2.</source>
        <translation>Chain read again: %1 now uses %2.</translation>
    </message>
    <message>
        <source>%1 Dateien</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>%1 Dateien der BSDL-Bibliothek passen zum IDCODE dieses Bausteins, etwa eine je Gehäuse. Benutzt wird:
%2
Wählen Sie die Datei Ihres Bausteins: die Kette wird neu gelesen, nichts wird getrieben. Die Wahl gilt für diese Sonde und diese Stelle der Kette, auch in vantrelscan.</source>
        <translation>%1 files of the BSDL library match this chip&apos;s IDCODE, one per package, say. In use:
%2
Choose the file of your chip: the chain is read again, nothing is driven. The choice holds for this probe and this place in the chain, in vantrelscan too.</translation>
    </message>
    <message>
        <source>Unbekannte Bausteine brauchen einen BSDL-Ordner: &lt;a href=&quot;folders&quot;&gt;wählen…&lt;/a&gt;</source>
        <translation>Unknown chips need a BSDL folder: &lt;a href=&quot;folders&quot;&gt;choose…&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Ohne eigenen BSDL-Ordner kennt das Programm nur die mitgelieferten Beispielbausteine. Legen Sie einen Ordner mit den BSDL-Dateien Ihrer Bausteine fest; er wird mit seinen Unterordnern durchsucht.</source>
        <translation>Without a BSDL folder of your own the program knows only the example chips it comes with. Set a folder with the BSDL files of your chips; it is searched with its sub-folders.</translation>
    </message>
    <message>
        <source>1 Konflikt</source>
        <translation>1 conflict</translation>
    </message>
    <message>
        <source>%1 Konflikte</source>
        <translation>%1 conflicts</translation>
    </message>
    <message>
        <source>Pins, die der Baustein treibt, lesen den anderen Pegel: ein Kurzschluss oder ein zweiter Treiber auf dem Netz. Baum und Bild markieren sie.</source>
        <translation>Pins the chip drives read the other level: a short or a second driver on the net. Tree and picture mark them.</translation>
    </message>
    <message>
        <source>Kein Baustein der Kette hat EXTEST.</source>
        <translation>No chip of the chain has EXTEST.</translation>
    </message>
    <message numerus="yes">
        <source>%n Baustein(e) in EXTEST, alle Ausgänge aus.</source>
        <translation>
            <numerusform>%n chip in EXTEST, all outputs off.</numerusform>
            <numerusform>%n chips in EXTEST, all outputs off.</numerusform>
        </translation>
    </message>
    <message>
        <source>Alle: EXTEST, aus</source>
        <translation>All: EXTEST, off</translation>
    </message>
    <message>
        <source>Alle Bausteine: EXTEST, Ausgänge aus. Jeder Baustein mit Boundary-Register geht in EXTEST, keiner treibt einen Pin (der sichere Anfang jeder Netzprüfung).</source>
        <translation>All chips: EXTEST, outputs off. Every chip with a boundary register goes to EXTEST and none drives a pin (the safe start of any net check).</translation>
    </message>
    <message>
        <source>Die Instruktion, die im Baustein gilt. EXTEST treibt die vorgegebenen Pegel an die Pins, SAMPLE liest nur, BYPASS überbrückt den Baustein. Jeder Eintrag sagt, was er tut.</source>
        <translation>The instruction in force in the chip. EXTEST drives the requested levels onto the pins, SAMPLE only reads, BYPASS bridges the chip. Each entry tells what it does.</translation>
    </message>
    <message numerus="yes">
        <source>Netz von %1: %n Pin(s) gefunden; alle Bausteine in EXTEST, alle Ausgänge aus.</source>
        <translation>
            <numerusform>Net of %1: %n pin found; every chip in EXTEST, all outputs off.</numerusform>
            <numerusform>Net of %1: %n pins found; every chip in EXTEST, all outputs off.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vantrel::TfSnapshotDifferences</name>
    <message>
        <source>0 (aus)</source>
        <translation>0 (off)</translation>
    </message>
    <message>
        <source>1 (an)</source>
        <translation>1 (on)</translation>
    </message>
    <message>
        <source>Z (hochohmig)</source>
        <translation>Z (high-impedance)</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Vergleich mit Schnappschuss</source>
        <translation>Comparison with snapshot</translation>
    </message>
    <message>
        <source>Die Platine stimmt mit „%1“ überein.</source>
        <translation>The board matches “%1”.</translation>
    </message>
    <message>
        <source>%1 Abweichung(en) von „%2“:</source>
        <translation>%1 difference(s) from “%2”:</translation>
    </message>
    <message>
        <source>Baustein</source>
        <translation>Chip</translation>
    </message>
    <message>
        <source>Pin</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>Anschluss</source>
        <translation>Package pin</translation>
    </message>
    <message>
        <source>Gespeichert</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Jetzt</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>(Instruktion)</source>
        <translation>(instruction)</translation>
    </message>
    <message>
        <source>(Gehäuse)</source>
        <translation>(package)</translation>
    </message>
    <message>
        <source>(nur IDCODE verglichen)</source>
        <translation>(IDCODE compared only)</translation>
    </message>
    <message>
        <source>Nicht unter einer Boundary-Instruktion gelesen: die Pegel sagen nichts.</source>
        <translation>Not read under a boundary instruction: the levels say nothing.</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>vantrel::WaveformDock</name>
    <message>
        <source>Aufzeichnung</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Aufzeichnung speichern…</source>
        <translation>Save recording…</translation>
    </message>
    <message>
        <source>Leeren</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Alles zeigen</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>Schnappschuss speichern…</source>
        <translation>Save snapshot…</translation>
    </message>
    <message>
        <source>Vergleichen…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>Die Platine mit einem gespeicherten Schnappschuss vergleichen</source>
        <translation>Compare the board with a saved snapshot</translation>
    </message>
    <message>
        <source>Kein Adapter gewählt</source>
        <translation>No adapter chosen</translation>
    </message>
    <message>
        <source>Keine Pins beobachtet: Rechtsklick auf einen Pin, „Beobachten“ (Taste B). </source>
        <translation>No pins watched: right-click a pin, “Watch” (key B). </translation>
    </message>
    <message>
        <source>%1 Aufnahmen</source>
        <translation>%1 captures</translation>
    </message>
    <message>
        <source> über %1</source>
        <translation> over %1</translation>
    </message>
    <message>
        <source> — %1 ältere Aufnahmen verworfen (Speicher für %2)</source>
        <translation> — %1 older captures dropped (room for %2)</translation>
    </message>
    <message>
        <source>Aufzeichnung in „%1“ gespeichert (%2 Aufnahmen)</source>
        <translation>Recording saved in “%1” (%2 captures)</translation>
    </message>
    <message>
        <source>Schnappschuss in „%1“ gespeichert</source>
        <translation>Snapshot saved in “%1”</translation>
    </message>
    <message>
        <source>Schnappschuss „%1“ kann nicht gelesen werden.</source>
        <translation>Snapshot “%1” cannot be read.</translation>
    </message>
    <message>
        <source>Nicht verglichen: %1</source>
        <translation>Not compared: %1</translation>
    </message>
    <message>
        <source>Schnappschuss</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Die Platine stimmt mit dem Schnappschuss überein</source>
        <translation>The board matches the snapshot</translation>
    </message>
    <message>
        <source>%1 Abweichung(en) vom Schnappschuss</source>
        <translation>%1 difference(s) from the snapshot</translation>
    </message>
    <message>
        <source> (%1 Baustein(e) nur nach IDCODE verglichen)</source>
        <translation> (%1 chip(s) compared by IDCODE only)</translation>
    </message>
    <message>
        <source>Aufzeichnung speichern</source>
        <translation>Save recording</translation>
    </message>
    <message>
        <source>Schnappschuss speichern</source>
        <translation>Save snapshot</translation>
    </message>
    <message>
        <source>Schnappschuss (*.json)</source>
        <translation>Snapshot (*.json)</translation>
    </message>
    <message>
        <source>Mit Schnappschuss vergleichen</source>
        <translation>Compare with snapshot</translation>
    </message>
    <message>
        <source>Schnappschuss (*.json);;Alle Dateien (*)</source>
        <translation>Snapshot (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>der Datenträger ist voll</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>keine Schreibrechte in diesem Ordner</source>
        <translation>no permission to write in this folder</translation>
    </message>
    <message>
        <source>die Datei ist schreibgeschützt</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>das Dateisystem ist schreibgeschützt</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>keine gewöhnliche Datei: ein Gerät, eine Pipe oder ein Ordner wird nie überschrieben</source>
        <translation>not a regular file: a device, a pipe or a folder is never written over</translation>
    </message>
    <message>
        <source>der Ordner fehlt</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>eine Verknüpfung auf eine Datei, die es nicht gibt</source>
        <translation>a link to a file that does not exist</translation>
    </message>
    <message>
        <source>„%1“ kann nicht geschrieben werden (%2). Die Aufzeichnung bleibt erhalten: bitte einen anderen Ort wählen.</source>
        <translation>“%1” cannot be written (%2). The recording is kept: please choose another place.</translation>
    </message>
    <message>
        <source>Schnappschuss „%1“ kann nicht geschrieben werden (%2).</source>
        <translation>Snapshot “%1” cannot be written (%2).</translation>
    </message>
    <message>
        <source>Als SVF speichern…</source>
        <translation>Save as SVF…</translation>
    </message>
    <message>
        <source>Die Befehle der Kette und zwei Durchläufe als SVF-Datei, die die Platine so prüft, wie sie jetzt gelesen wird</source>
        <translation>The chain&apos;s instructions and two passes as an SVF file that checks the board as it reads now</translation>
    </message>
    <message>
        <source>Zum Speichern als SVF bitte zuerst das Dauerschieben anhalten.</source>
        <translation>To save as SVF, stop the continuous shift first.</translation>
    </message>
    <message>
        <source>„%1“ kann nicht als SVF geschrieben werden (%2).</source>
        <translation>“%1” cannot be written as SVF (%2).</translation>
    </message>
    <message>
        <source>SVF in „%1“ gespeichert: %2 Scans, %3 mit geprüftem TDO</source>
        <translation>SVF saved to “%1”: %2 scans, %3 with TDO checked</translation>
    </message>
    <message>
        <source>Als SVF speichern</source>
        <translation>Save as SVF</translation>
    </message>
</context>
</TS>

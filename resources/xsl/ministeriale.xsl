<?xml version="1.0"?>
<!--
  "Ministeriale": a FatturaPA 1.2 invoice as headed lists, every coded value
  explained and every date also written in words. Numbers stay as written.
  Invoice text reaches the page only as text: no attribute, style or markup
  is ever built from it.
-->
<xsl:stylesheet version="1.1"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:a="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"
    exclude-result-prefixes="a">

  <xsl:output method="html"/>

  <!-- " (02 Ottobre 2019)", or " (02 Ottobre 2019 10:30:00)" for a date-time.
       xs:date allows blanks around the value and a time zone after it, so the
       text is trimmed and a time is read only after the "T" of a date-time. -->
  <xsl:template name="FormatDate">
    <xsl:param name="DateTime"/>
    <xsl:variable name="data" select="normalize-space($DateTime)"/>
    <xsl:variable name="mese" select="substring($data, 6, 2)"/>
    <xsl:if test="$data != ''">
      <xsl:text> (</xsl:text>
      <xsl:value-of select="substring($data, 9, 2)"/>
      <xsl:text> </xsl:text>
      <xsl:choose>
        <xsl:when test="$mese = '01' or $mese = '1'">Gennaio</xsl:when>
        <xsl:when test="$mese = '02' or $mese = '2'">Febbraio</xsl:when>
        <xsl:when test="$mese = '03' or $mese = '3'">Marzo</xsl:when>
        <xsl:when test="$mese = '04' or $mese = '4'">Aprile</xsl:when>
        <xsl:when test="$mese = '05' or $mese = '5'">Maggio</xsl:when>
        <xsl:when test="$mese = '06' or $mese = '6'">Giugno</xsl:when>
        <xsl:when test="$mese = '07' or $mese = '7'">Luglio</xsl:when>
        <xsl:when test="$mese = '08' or $mese = '8'">Agosto</xsl:when>
        <xsl:when test="$mese = '09' or $mese = '9'">Settembre</xsl:when>
        <xsl:when test="$mese = '10'">Ottobre</xsl:when>
        <xsl:when test="$mese = '11'">Novembre</xsl:when>
        <xsl:when test="$mese = '12'">Dicembre</xsl:when>
        <xsl:otherwise>Mese non riconosciuto</xsl:otherwise>
      </xsl:choose>
      <xsl:text> </xsl:text>
      <xsl:value-of select="substring($data, 1, 4)"/>
      <xsl:if test="substring($data, 11, 1) = 'T'">
        <xsl:text> </xsl:text>
        <xsl:value-of select="concat(substring($data, 12, 2), ':', substring($data, 15, 2), ':', substring($data, 18, 2))"/>
      </xsl:if>
      <xsl:text>)</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="X-UA-Compatible" content="IE=edge"/>
        <style type="text/css">
          #fattura-container { width: 100%; position: relative; }
          #fattura-elettronica { font-family: sans-serif; margin-left: auto; margin-right: auto; min-width: 930px; max-width: 1280px; padding: 0; }
          #fattura-elettronica .versione { font-size: 11px; float: right; color: #777777; }
          #fattura-elettronica h1 { font-size: 30px; padding-top: 20px; margin: 0; }
          #fattura-elettronica h2 { font-size: 20px; padding-top: 20px; margin: 0; }
          #fattura-elettronica h3 { font-size: 25px; padding-top: 20px; margin: 0; }
          #fattura-elettronica h4 { font-size: 20px; padding-top: 20px; margin: 0; }
          #fattura-elettronica h5 { font-size: 17px; font-style: italic; padding-top: 15px; margin: 0; }
          #fattura-elettronica ul { list-style-type: none; margin: 0; padding: 15px 0 0 40px; }
          #fattura-elettronica ul li span { font-weight: bold; }
          #fattura-elettronica div { padding: 0; margin: 0; }
          #fattura-elettronica div.page { background-color: #FFFFFF; border: 1px solid #CCCCCC; box-shadow: 0 0 10px rgba(0, 0, 0, 0.3); margin: 20px 0 50px 0; padding: 60px; background-image: url("logo_sdi_trasparente.jpg"); background-position: 98% 50px; background-repeat: no-repeat; }
          #fattura-elettronica div.footer { font-size: 11px; text-align: center; color: #777777; padding-top: 50px; }
        </style>
      </head>
      <body>
        <div id="fattura-container">
          <xsl:for-each select="a:FatturaElettronica">
            <xsl:variable name="versione" select="@versione"/>
            <div id="fattura-elettronica">
              <h1>FATTURA ELETTRONICA</h1>

              <xsl:for-each select="FatturaElettronicaHeader">
                <div class="page">
                  <div class="versione">Versione <xsl:value-of select="$versione"/></div>

                  <xsl:for-each select="DatiTrasmissione">
                    <h3>Dati relativi alla trasmissione</h3>
                    <ul>
                      <xsl:for-each select="IdTrasmittente"><li>Identificativo del trasmittente: <span><xsl:value-of select="concat(IdPaese, IdCodice)"/></span></li></xsl:for-each>
                      <xsl:for-each select="ProgressivoInvio"><li>Progressivo di invio: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="FormatoTrasmissione"><li>Formato Trasmissione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="CodiceDestinatario"><li>Codice identificativo destinatario: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="ContattiTrasmittente/Telefono"><li>Telefono del trasmittente: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="ContattiTrasmittente/Email"><li>E-mail del trasmittente: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="PECDestinatario"><li>Destinatario PEC: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <!-- The four parties share one layout; only a few labels differ. -->
                  <xsl:for-each select="CedentePrestatore | RappresentanteFiscale | CessionarioCommittente | TerzoIntermediarioOSoggettoEmittente">
                    <xsl:variable name="cedente" select="boolean(self::CedentePrestatore)"/>
                    <xsl:variable name="cessionario" select="boolean(self::CessionarioCommittente)"/>
                    <xsl:variable name="rappresentante" select="boolean(self::RappresentanteFiscale)"/>
                    <h3>
                      <xsl:choose>
                        <xsl:when test="$cedente">Dati del cedente / prestatore</xsl:when>
                        <xsl:when test="$cessionario">Dati del cessionario / committente</xsl:when>
                        <xsl:when test="$rappresentante">Dati del rappresentante fiscale del cedente / prestatore</xsl:when>
                        <xsl:otherwise>Dati del terzo intermediario soggetto emittente</xsl:otherwise>
                      </xsl:choose>
                    </h3>

                    <xsl:for-each select="DatiAnagrafici">
                      <h4>Dati anagrafici</h4>
                      <ul>
                        <xsl:for-each select="IdFiscaleIVA"><li>Identificativo fiscale ai fini IVA: <span><xsl:value-of select="concat(IdPaese, IdCodice)"/></span></li></xsl:for-each>
                        <xsl:for-each select="CodiceFiscale">
                          <li>
                            <xsl:choose>
                              <xsl:when test="$cedente or $rappresentante">Codice fiscale: </xsl:when>
                              <xsl:otherwise>Codice Fiscale: </xsl:otherwise>
                            </xsl:choose>
                            <span><xsl:value-of select="."/></span>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="Anagrafica/Denominazione"><li>Denominazione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Nome"><li>Nome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Cognome"><li>Cognome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Titolo">
                          <li>
                            <xsl:choose>
                              <xsl:when test="$cedente">Titolo: </xsl:when>
                              <xsl:otherwise>Titolo onorifico: </xsl:otherwise>
                            </xsl:choose>
                            <span><xsl:value-of select="."/></span>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="Anagrafica/CodEORI"><li>Codice EORI: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <!-- The register and the tax regime belong to the supplier alone. -->
                        <xsl:for-each select="AlboProfessionale"><li>Albo professionale di appartenenza: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ProvinciaAlbo"><li>Provincia di competenza dell'Albo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NumeroIscrizioneAlbo"><li>Numero iscrizione all'Albo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="DataIscrizioneAlbo">
                          <li>Data iscrizione all'Albo: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="RegimeFiscale">
                          <li>Regime fiscale: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'RF01'"> (ordinario)</xsl:when>
                              <xsl:when test=". = 'RF02'"> (contribuenti minimi)</xsl:when>
                              <xsl:when test=". = 'RF03'"> (nuove iniziative produttive) - Non più valido in quanto abrogato dalla legge di stabilità 2015</xsl:when>
                              <xsl:when test=". = 'RF04'"> (agricoltura e attività connesse e pesca)</xsl:when>
                              <xsl:when test=". = 'RF05'"> (vendita sali e tabacchi)</xsl:when>
                              <xsl:when test=". = 'RF06'"> (commercio fiammiferi)</xsl:when>
                              <xsl:when test=". = 'RF07'"> (editoria)</xsl:when>
                              <xsl:when test=". = 'RF08'"> (gestione servizi telefonia pubblica)</xsl:when>
                              <xsl:when test=". = 'RF09'"> (rivendita documenti di trasporto pubblico e di sosta)</xsl:when>
                              <xsl:when test=". = 'RF10'"> (intrattenimenti, giochi e altre attività di cui alla tariffa allegata al DPR 640/72)</xsl:when>
                              <xsl:when test=". = 'RF11'"> (agenzie viaggi e turismo)</xsl:when>
                              <xsl:when test=". = 'RF12'"> (agriturismo)</xsl:when>
                              <xsl:when test=". = 'RF13'"> (vendite a domicilio)</xsl:when>
                              <xsl:when test=". = 'RF14'"> (rivendita beni usati, oggetti d’arte, d’antiquariato o da collezione)</xsl:when>
                              <xsl:when test=". = 'RF15'"> (agenzie di vendite all’asta di oggetti d’arte, antiquariato o da collezione)</xsl:when>
                              <xsl:when test=". = 'RF16'"> (IVA per cassa P.A.)</xsl:when>
                              <xsl:when test=". = 'RF17'"> (IVA per cassa - art. 32-bis, D.L. 83/2012)</xsl:when>
                              <xsl:when test=". = 'RF18'"> (altro)</xsl:when>
                              <xsl:when test=". = 'RF19'"> (Regime forfettario)</xsl:when>
                              <xsl:when test=". = 'RF20'"> (Regime transfrontaliero di Franchigia IVA - Direttiva UE 2020/285)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:for-each select="Sede | StabileOrganizzazione">
                      <h4>
                        <xsl:choose>
                          <xsl:when test="self::Sede">Dati della sede</xsl:when>
                          <xsl:when test="$cessionario">Stabile organizzazione del cessionario / committente</xsl:when>
                          <xsl:otherwise>Dati della stabile organizzazione</xsl:otherwise>
                        </xsl:choose>
                      </h4>
                      <ul>
                        <xsl:for-each select="Indirizzo"><li>Indirizzo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NumeroCivico"><li>Numero civico: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CAP"><li>CAP: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Comune"><li>Comune: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Provincia"><li>Provincia: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Nazione"><li>Nazione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:for-each select="IscrizioneREA">
                      <h4>Dati di iscrizione nel registro delle imprese</h4>
                      <ul>
                        <xsl:for-each select="Ufficio"><li>Provincia Ufficio Registro Imprese: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NumeroREA"><li>Numero di iscrizione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CapitaleSociale"><li>Capitale sociale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="SocioUnico">
                          <li>Numero soci: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'SU'"> (socio unico)</xsl:when>
                              <xsl:when test=". = 'SM'"> (più soci)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="StatoLiquidazione">
                          <li>Stato di liquidazione: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'LS'"> (in liquidazione)</xsl:when>
                              <xsl:when test=". = 'LN'"> (non in liquidazione)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:for-each select="Contatti">
                      <h4>Recapiti</h4>
                      <ul>
                        <xsl:for-each select="Telefono"><li>Telefono: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Fax"><li>Fax: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Email"><li>E-mail: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:for-each select="RiferimentoAmministrazione">
                      <h4>Riferimento amministrativo</h4>
                      <ul>
                        <li>Riferimento: <span><xsl:value-of select="."/></span></li>
                      </ul>
                    </xsl:for-each>

                    <!-- The customer's representative carries its names directly, without Anagrafica. -->
                    <xsl:for-each select="self::CessionarioCommittente/RappresentanteFiscale">
                      <h4>Dati del rappresentante fiscale del cessionario / committente</h4>
                      <ul>
                        <xsl:for-each select="IdFiscaleIVA"><li>Identificativo fiscale ai fini IVA: <span><xsl:value-of select="concat(IdPaese, IdCodice)"/></span></li></xsl:for-each>
                        <xsl:for-each select="Denominazione"><li>Denominazione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Nome"><li>Nome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Cognome"><li>Cognome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>
                  </xsl:for-each>

                  <xsl:for-each select="SoggettoEmittente">
                    <h3>Soggetto emittente la fattura</h3>
                    <ul>
                      <li>Soggetto emittente: <span><xsl:value-of select="."/></span>
                        <xsl:choose>
                          <xsl:when test=". = ''"/>
                          <xsl:when test=". = 'CC'"> (cessionario/committente)</xsl:when>
                          <xsl:when test=". = 'TZ'"> (terzo)</xsl:when>
                          <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                        </xsl:choose>
                      </li>
                    </ul>
                  </xsl:for-each>

                  <div class="footer">Versione prodotta con foglio di stile SdI <a href="https://www.fatturapa.gov.it/">www.fatturapa.gov.it</a></div>
                </div>
              </xsl:for-each>

              <xsl:variable name="lotto" select="count(FatturaElettronicaBody) &gt; 1"/>
              <xsl:for-each select="FatturaElettronicaBody">
                <xsl:if test="$lotto">
                  <h2>Numero documento nel lotto: <xsl:value-of select="position()"/></h2>
                </xsl:if>
                <div class="page">
                  <div class="versione">Versione <xsl:value-of select="$versione"/></div>

                  <xsl:for-each select="DatiGenerali/DatiGeneraliDocumento">
                    <h3>Dati generali del documento</h3>
                    <ul>
                      <xsl:for-each select="TipoDocumento">
                        <li>Tipologia documento: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'TD01'"> (fattura)</xsl:when>
                            <xsl:when test=". = 'TD02'"> (acconto/anticipo su fattura)</xsl:when>
                            <xsl:when test=". = 'TD03'"> (acconto/anticipo su parcella)</xsl:when>
                            <xsl:when test=". = 'TD04'"> (nota di credito)</xsl:when>
                            <xsl:when test=". = 'TD05'"> (nota di debito)</xsl:when>
                            <xsl:when test=". = 'TD06'"> (parcella)</xsl:when>
                            <xsl:when test=". = 'TD07'"> (fattura semplificata)</xsl:when>
                            <xsl:when test=". = 'TD08'"> (nota di credito semplificata)</xsl:when>
                            <xsl:when test=". = 'TD09'"> (nota di debito semplificata)</xsl:when>
                            <xsl:when test=". = 'TD16'"> (integrazione fattura reverse charge interno)</xsl:when>
                            <xsl:when test=". = 'TD17'"> (integrazione/autofattura per acquisto servizi dall'estero)</xsl:when>
                            <xsl:when test=". = 'TD18'"> (integrazione per acquisto di beni intracomunitari)</xsl:when>
                            <xsl:when test=". = 'TD19'"> (integrazione/autofattura per acquisto di beni ex art. 17 c. 2 DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'TD20'"> (autofattura)</xsl:when>
                            <xsl:when test=". = 'TD21'"> (autofattura per splafonamento)</xsl:when>
                            <xsl:when test=". = 'TD22'"> (estrazione beni da Deposito IVA)</xsl:when>
                            <xsl:when test=". = 'TD23'"> (estrazione beni da Deposito IVA con versamento dell'IVA)</xsl:when>
                            <xsl:when test=". = 'TD24'"> (fattura differita di cui all'art. 21, comma 4, terzo periodo lett. a) DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'TD25'"> (fattura differita di cui all'art. 21, comma 4, terzo periodo lett. b) DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'TD26'"> (cessione di beni ammortizzabili e per passaggi interni ex art. 36 DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'TD27'"> (fattura per autoconsumo o per cessioni gratuite senza rivalsa)</xsl:when>
                            <xsl:when test=". = 'TD28'"> (acquisti da San Marino con IVA - fattura cartacea)</xsl:when>
                            <xsl:when test=". = 'TD29'"> (comunicazione per omessa o irregolare fatturazione - art. 6 c. 8 d.lgs. 471/97)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="Divisa"><li>Valuta importi: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Data">
                        <li>Data documento: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="Numero"><li>Numero documento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="ImportoTotaleDocumento"><li>Importo totale documento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Arrotondamento"><li>Arrotondamento su Importo totale documento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Causale"><li>Causale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Art73"><li>Art. 73 DPR 633/72: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>

                    <xsl:if test="DatiRitenuta">
                      <h4>Ritenuta</h4>
                    </xsl:if>
                    <xsl:for-each select="DatiRitenuta">
                      <ul>
                        <xsl:for-each select="TipoRitenuta">
                          <li>Tipologia ritenuta: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'RT01'"> (ritenuta persone fisiche)</xsl:when>
                              <xsl:when test=". = 'RT02'"> (ritenuta persone giuridiche)</xsl:when>
                              <xsl:when test=". = 'RT03'"> (contributo INPS)</xsl:when>
                              <xsl:when test=". = 'RT04'"> (contributo ENASARCO)</xsl:when>
                              <xsl:when test=". = 'RT05'"> (contributo ENPAM)</xsl:when>
                              <xsl:when test=". = 'RT06'"> (altro contributo previdenziale)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="ImportoRitenuta"><li>Importo ritenuta: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="AliquotaRitenuta"><li>Aliquota ritenuta (%): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CausalePagamento"><li>Causale di pagamento: <span><xsl:value-of select="."/></span> (decodifica come da modello 770S)</li></xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:for-each select="DatiBollo">
                      <h4>Bollo</h4>
                      <ul>
                        <xsl:for-each select="BolloVirtuale"><li>Bollo virtuale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ImportoBollo"><li>Importo bollo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:if test="DatiCassaPrevidenziale">
                      <h4>Cassa previdenziale</h4>
                    </xsl:if>
                    <xsl:for-each select="DatiCassaPrevidenziale">
                      <ul>
                        <xsl:for-each select="TipoCassa">
                          <li>Tipologia cassa previdenziale: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'TC01'"> (Cassa Nazionale Previdenza e Assistenza Avvocati e Procuratori legali)</xsl:when>
                              <xsl:when test=". = 'TC02'"> (Cassa Previdenza Dottori Commercialisti)</xsl:when>
                              <xsl:when test=". = 'TC03'"> (Cassa Previdenza e Assistenza Geometri)</xsl:when>
                              <xsl:when test=". = 'TC04'"> (Cassa Nazionale Previdenza e Assistenza Ingegneri e Architetti liberi profess.)</xsl:when>
                              <xsl:when test=". = 'TC05'"> (Cassa Nazionale del Notariato)</xsl:when>
                              <xsl:when test=". = 'TC06'"> (Cassa Nazionale Previdenza e Assistenza Ragionieri e Periti commerciali)</xsl:when>
                              <xsl:when test=". = 'TC07'"> (Ente Nazionale Assistenza Agenti e Rappresentanti di Commercio-ENASARCO)</xsl:when>
                              <xsl:when test=". = 'TC08'"> (Ente Nazionale Previdenza e Assistenza Consulenti del Lavoro-ENPACL)</xsl:when>
                              <xsl:when test=". = 'TC09'"> (Ente Nazionale Previdenza e Assistenza Medici-ENPAM)</xsl:when>
                              <xsl:when test=". = 'TC10'"> (Ente Nazionale Previdenza e Assistenza Farmacisti-ENPAF)</xsl:when>
                              <xsl:when test=". = 'TC11'"> (Ente Nazionale Previdenza e Assistenza Veterinari-ENPAV)</xsl:when>
                              <xsl:when test=". = 'TC12'"> (Ente Nazionale Previdenza e Assistenza Impiegati dell'Agricoltura-ENPAIA)</xsl:when>
                              <xsl:when test=". = 'TC13'"> (Fondo Previdenza Impiegati Imprese di Spedizione e Agenzie Marittime)</xsl:when>
                              <xsl:when test=". = 'TC14'"> (Istituto Nazionale Previdenza Giornalisti Italiani-INPGI)</xsl:when>
                              <xsl:when test=". = 'TC15'"> (Opera Nazionale Assistenza Orfani Sanitari Italiani-ONAOSI)</xsl:when>
                              <xsl:when test=". = 'TC16'"> (Cassa Autonoma Assistenza Integrativa Giornalisti Italiani-CASAGIT)</xsl:when>
                              <xsl:when test=". = 'TC17'"> (Ente Previdenza Periti Industriali e Periti Industriali Laureati-EPPI)</xsl:when>
                              <xsl:when test=". = 'TC18'"> (Ente Previdenza e Assistenza Pluricategoriale-EPAP)</xsl:when>
                              <xsl:when test=". = 'TC19'"> (Ente Nazionale Previdenza e Assistenza Biologi-ENPAB)</xsl:when>
                              <xsl:when test=". = 'TC20'"> (Ente Nazionale Previdenza e Assistenza Professione Infermieristica-ENPAPI)</xsl:when>
                              <xsl:when test=". = 'TC21'"> (Ente Nazionale Previdenza e Assistenza Psicologi-ENPAP)</xsl:when>
                              <xsl:when test=". = 'TC22'"> (INPS)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="AlCassa"><li>Aliquota contributo cassa (%): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ImportoContributoCassa"><li>Importo contributo cassa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ImponibileCassa"><li>Imponibile previdenziale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="AliquotaIVA"><li>Aliquota IVA applicata: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Ritenuta"><li>Contributo cassa soggetto a ritenuta: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Natura">
                          <li>Tipologia di non imponibilità del contributo: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'N1'"> (escluse ex art. 15)</xsl:when>
                              <xsl:when test=". = 'N2'"> (non soggette)</xsl:when>
                              <xsl:when test=". = 'N2.1'"> (non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72)</xsl:when>
                              <xsl:when test=". = 'N2.2'"> (non soggette - altri casi)</xsl:when>
                              <xsl:when test=". = 'N3'"> (non imponibili)</xsl:when>
                              <xsl:when test=". = 'N3.1'"> (non imponibili - esportazioni)</xsl:when>
                              <xsl:when test=". = 'N3.2'"> (non imponibili - cessioni intracomunitarie)</xsl:when>
                              <xsl:when test=". = 'N3.3'"> (non imponibili - cessioni verso San Marino)</xsl:when>
                              <xsl:when test=". = 'N3.4'"> (non imponibili - operazioni assimilate alle cessioni all'esportazione)</xsl:when>
                              <xsl:when test=". = 'N3.5'"> (non imponibili - a seguito di dichiarazioni d'intento)</xsl:when>
                              <xsl:when test=". = 'N3.6'"> (non imponibili - altre operazioni che non concorrono alla formazione del plafond)</xsl:when>
                              <xsl:when test=". = 'N4'"> (esenti)</xsl:when>
                              <xsl:when test=". = 'N5'"> (regime del margine / IVA non esposta in fattura)</xsl:when>
                              <xsl:when test=". = 'N6'"> (inversione contabile)</xsl:when>
                              <xsl:when test=". = 'N6.1'"> (inversione contabile - cessione di rottami e altri materiali di recupero)</xsl:when>
                              <xsl:when test=". = 'N6.2'"> (inversione contabile - cessione di oro e argento ai sensi della legge 7/2000 nonché di oreficeria usata ad OPO)</xsl:when>
                              <xsl:when test=". = 'N6.3'"> (inversione contabile - subappalto nel settore edile)</xsl:when>
                              <xsl:when test=". = 'N6.4'"> (inversione contabile - cessione di fabbricati)</xsl:when>
                              <xsl:when test=". = 'N6.5'"> (inversione contabile - cessione di telefoni cellulari)</xsl:when>
                              <xsl:when test=". = 'N6.6'"> (inversione contabile - cessione di prodotti elettronici)</xsl:when>
                              <xsl:when test=". = 'N6.7'"> (inversione contabile - prestazioni comparto edile e settori connessi)</xsl:when>
                              <xsl:when test=". = 'N6.8'"> (inversione contabile - operazioni settore energetico)</xsl:when>
                              <xsl:when test=". = 'N6.9'"> (inversione contabile - altri casi)</xsl:when>
                              <xsl:when test=". = 'N7'"> (IVA assolta in altro Stato UE)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="RiferimentoAmministrazione"><li>Riferimento amministrativo / contabile: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>

                    <xsl:if test="ScontoMaggiorazione">
                      <h4>Sconto/maggiorazione</h4>
                    </xsl:if>
                    <xsl:for-each select="ScontoMaggiorazione">
                      <ul>
                        <xsl:for-each select="Tipo">
                          <li>Tipologia: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'SC'"> (sconto)</xsl:when>
                              <xsl:when test=". = 'MG'"> (maggiorazione)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="Percentuale"><li>Percentuale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Importo"><li>Importo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>
                  </xsl:for-each>

                  <!-- Orders, contracts, agreements, receipts and linked invoices share one layout. -->
                  <xsl:for-each select="DatiGenerali/*[self::DatiOrdineAcquisto or self::DatiContratto or self::DatiConvenzione or self::DatiRicezione or self::DatiFattureCollegate]">
                    <xsl:variable name="documento">
                      <xsl:choose>
                        <xsl:when test="self::DatiOrdineAcquisto">ordine di acquisto</xsl:when>
                        <xsl:when test="self::DatiContratto">contratto</xsl:when>
                        <xsl:when test="self::DatiConvenzione">convenzione</xsl:when>
                        <xsl:when test="self::DatiRicezione">ricezione</xsl:when>
                        <xsl:otherwise>fattura collegata</xsl:otherwise>
                      </xsl:choose>
                    </xsl:variable>
                    <xsl:if test="local-name(preceding-sibling::*[1]) != local-name()">
                      <h3>
                        <xsl:choose>
                          <xsl:when test="self::DatiOrdineAcquisto">Dati dell'ordine di acquisto</xsl:when>
                          <xsl:when test="self::DatiContratto">Dati del contratto</xsl:when>
                          <xsl:otherwise>Dati della <xsl:value-of select="$documento"/></xsl:otherwise>
                        </xsl:choose>
                      </h3>
                    </xsl:if>
                    <ul>
                      <xsl:if test="RiferimentoNumeroLinea">
                        <li>Numero linea di fattura a cui si riferisce: <span><xsl:for-each select="RiferimentoNumeroLinea"><xsl:if test="position() &gt; 1">,</xsl:if><xsl:value-of select="."/></xsl:for-each></span></li>
                      </xsl:if>
                      <xsl:for-each select="IdDocumento"><li>Identificativo <xsl:value-of select="$documento"/>: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Data">
                        <li>Data <xsl:value-of select="$documento"/>: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="NumItem"><li>Numero linea <xsl:value-of select="$documento"/>: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="CodiceCommessaConvenzione"><li>Codice commessa/convenzione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="CodiceCUP"><li>Codice Unitario Progetto (CUP): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="CodiceCIG"><li>Codice Identificativo Gara (CIG): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <xsl:if test="DatiGenerali/DatiSAL">
                    <h3>Stato avanzamento lavori</h3>
                    <ul>
                      <li>Numero fase avanzamento: <span><xsl:for-each select="DatiGenerali/DatiSAL/RiferimentoFase"><xsl:if test="position() &gt; 1">,</xsl:if><xsl:value-of select="."/></xsl:for-each></span></li>
                    </ul>
                  </xsl:if>

                  <xsl:if test="DatiGenerali/DatiDDT">
                    <h3>Dati del documento di trasporto</h3>
                  </xsl:if>
                  <xsl:for-each select="DatiGenerali/DatiDDT">
                    <ul>
                      <xsl:for-each select="NumeroDDT"><li>Numero DDT: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="DataDDT">
                        <li>Data DDT: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:if test="RiferimentoNumeroLinea">
                        <li>Numero linea di fattura a cui si riferisce: <span><xsl:for-each select="RiferimentoNumeroLinea"><xsl:if test="position() &gt; 1">,</xsl:if><xsl:value-of select="."/></xsl:for-each></span></li>
                      </xsl:if>
                    </ul>
                  </xsl:for-each>

                  <xsl:for-each select="DatiGenerali/DatiTrasporto">
                    <h3>Dati relativi al trasporto</h3>
                    <xsl:for-each select="DatiAnagraficiVettore">
                      <h4>Dati del vettore</h4>
                      <ul>
                        <xsl:for-each select="IdFiscaleIVA"><li>Identificativo fiscale ai fini IVA: <span><xsl:value-of select="concat(IdPaese, IdCodice)"/></span></li></xsl:for-each>
                        <xsl:for-each select="CodiceFiscale"><li>Codice Fiscale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Denominazione"><li>Denominazione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Nome"><li>Nome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Cognome"><li>Cognome: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/Titolo"><li>Titolo onorifico: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Anagrafica/CodEORI"><li>Codice EORI: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NumeroLicenzaGuida"><li>Numero licenza di guida: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>
                    <xsl:if test="MezzoTrasporto or CausaleTrasporto or NumeroColli or Descrizione or UnitaMisuraPeso or PesoLordo or PesoNetto or DataOraRitiro or DataInizioTrasporto or TipoResa or IndirizzoResa">
                      <h4>Altri dati</h4>
                      <ul>
                        <xsl:for-each select="MezzoTrasporto"><li>Mezzo di trasporto: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CausaleTrasporto"><li>Causale trasporto: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NumeroColli"><li>Numero colli trasportati: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="Descrizione"><li>Descrizione beni trasportati: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="UnitaMisuraPeso"><li>Unità di misura del peso merce: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="PesoLordo"><li>Peso lordo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="PesoNetto"><li>Peso netto: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="DataOraRitiro">
                          <li>Data e ora ritiro merce: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="DataInizioTrasporto">
                          <li>Data inizio trasporto: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="TipoResa"><li>Tipologia di resa: <span><xsl:value-of select="."/></span> (codifica secondo standard ICC)</li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/Indirizzo"><li>Indirizzo di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/NumeroCivico"><li>Numero civico indirizzo di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/CAP"><li>CAP indirizzo di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/Comune"><li>Comune di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/Provincia"><li>Provincia di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IndirizzoResa/Nazione"><li>Nazione di resa: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:if>
                  </xsl:for-each>

                  <xsl:for-each select="DatiGenerali/FatturaPrincipale">
                    <h3>Dati relativi alla fattura principale</h3>
                    <ul>
                      <xsl:for-each select="NumeroFatturaPrincipale"><li>Numero fattura principale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="DataFatturaPrincipale">
                        <li>Data fattura principale: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <xsl:if test="DatiBeniServizi/DettaglioLinee">
                    <h3>Dati relativi alle linee di dettaglio della fornitura</h3>
                  </xsl:if>
                  <xsl:for-each select="DatiBeniServizi/DettaglioLinee">
                    <h5>Nr. linea: <xsl:value-of select="NumeroLinea"/></h5>
                    <ul>
                      <xsl:for-each select="TipoCessionePrestazione">
                        <li>Tipo cessione/prestazione: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'SC'"> (sconto)</xsl:when>
                            <xsl:when test=". = 'PR'"> (premio)</xsl:when>
                            <xsl:when test=". = 'AB'"> (abbuono)</xsl:when>
                            <xsl:when test=". = 'AC'"> (spesa accessoria)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                      <xsl:if test="CodiceArticolo">
                        <li>
                          <h5>Codifica articolo</h5>
                          <xsl:for-each select="CodiceArticolo">
                            <ul>
                              <xsl:for-each select="CodiceTipo"><li>Tipo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                              <xsl:for-each select="CodiceValore"><li>Valore: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                            </ul>
                          </xsl:for-each>
                        </li>
                      </xsl:if>
                      <xsl:for-each select="Descrizione"><li>Descrizione bene/servizio: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Quantita"><li>Quantità: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="UnitaMisura"><li>Unità di misura: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="DataInizioPeriodo">
                        <li>Data inizio periodo di riferimento: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="DataFinePeriodo">
                        <li>Data fine periodo di riferimento: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="PrezzoUnitario"><li>Valore unitario: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:if test="ScontoMaggiorazione">
                        <li>
                          <h5>Sconto/Maggiorazione</h5>
                          <xsl:for-each select="ScontoMaggiorazione">
                            <ul>
                              <xsl:for-each select="Tipo">
                                <li>Tipo: <span><xsl:value-of select="."/></span>
                                  <xsl:choose>
                                    <xsl:when test=". = ''"/>
                                    <xsl:when test=". = 'SC'"> (sconto)</xsl:when>
                                    <xsl:when test=". = 'MG'"> (maggiorazione)</xsl:when>
                                    <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                                  </xsl:choose>
                                </li>
                              </xsl:for-each>
                              <xsl:for-each select="Percentuale"><li>Percentuale (%): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                              <xsl:for-each select="Importo"><li>Importo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                            </ul>
                          </xsl:for-each>
                        </li>
                      </xsl:if>
                      <xsl:for-each select="PrezzoTotale"><li>Valore totale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="AliquotaIVA"><li>IVA (%): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Ritenuta"><li>Soggetta a ritenuta: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Natura">
                        <li>Natura operazione: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'N1'"> (esclusa ex art.15)</xsl:when>
                            <xsl:when test=". = 'N2'"> (non soggetta)</xsl:when>
                            <xsl:when test=". = 'N2.1'"> (non soggetta ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'N2.2'"> (non soggetta - altri casi)</xsl:when>
                            <xsl:when test=". = 'N3'"> (non imponibile)</xsl:when>
                            <xsl:when test=". = 'N3.1'"> (non imponibile - esportazioni)</xsl:when>
                            <xsl:when test=". = 'N3.2'"> (non imponibile - cessioni intracomunitarie)</xsl:when>
                            <xsl:when test=". = 'N3.3'"> (non imponibile - cessioni verso San Marino)</xsl:when>
                            <xsl:when test=". = 'N3.4'"> (non imponibile - operazioni assimilate alle cessioni all'esportazione)</xsl:when>
                            <xsl:when test=". = 'N3.5'"> (non imponibile - a seguito di dichiarazioni d'intento)</xsl:when>
                            <xsl:when test=". = 'N3.6'"> (non imponibile - altre operazioni che non concorrono alla formazione del plafond)</xsl:when>
                            <xsl:when test=". = 'N4'"> (esente)</xsl:when>
                            <xsl:when test=". = 'N5'"> (regime del margine / IVA non esposta in fattura)</xsl:when>
                            <xsl:when test=". = 'N6'"> (inversione contabile)</xsl:when>
                            <xsl:when test=". = 'N6.1'"> (inversione contabile - cessione di rottami e altri materiali di recupero)</xsl:when>
                            <xsl:when test=". = 'N6.2'"> (inversione contabile - cessione di oro e argento ai sensi della legge 7/2000 nonché di oreficeria usata ad OPO)</xsl:when>
                            <xsl:when test=". = 'N6.3'"> (inversione contabile - subappalto nel settore edile)</xsl:when>
                            <xsl:when test=". = 'N6.4'"> (inversione contabile - cessione di fabbricati)</xsl:when>
                            <xsl:when test=". = 'N6.5'"> (inversione contabile - cessione di telefoni cellulari)</xsl:when>
                            <xsl:when test=". = 'N6.6'"> (inversione contabile - cessione di prodotti elettronici)</xsl:when>
                            <xsl:when test=". = 'N6.7'"> (inversione contabile - prestazioni comparto edile e settori connessi)</xsl:when>
                            <xsl:when test=". = 'N6.8'"> (inversione contabile - operazioni settore energetico)</xsl:when>
                            <xsl:when test=". = 'N6.9'"> (inversione contabile - altri casi)</xsl:when>
                            <xsl:when test=". = 'N7'"> (IVA assolta in altro Stato UE)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="RiferimentoAmministrazione"><li>Riferimento amministrativo/contabile: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:if test="AltriDatiGestionali">
                        <li>
                          <h5>Altri dati gestionali</h5>
                          <xsl:for-each select="AltriDatiGestionali">
                            <ul>
                              <xsl:for-each select="TipoDato"><li>Tipo dato: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                              <xsl:for-each select="RiferimentoTesto"><li>Valore testo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                              <xsl:for-each select="RiferimentoNumero"><li>Valore numerico: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                              <xsl:for-each select="RiferimentoData">
                                <li>Valore data: <span><xsl:value-of select="."/></span>
                                  <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                                </li>
                              </xsl:for-each>
                            </ul>
                          </xsl:for-each>
                        </li>
                      </xsl:if>
                    </ul>
                  </xsl:for-each>

                  <xsl:if test="DatiBeniServizi/DatiRiepilogo">
                    <h3>Dati di riepilogo per aliquota IVA e natura</h3>
                  </xsl:if>
                  <xsl:for-each select="DatiBeniServizi/DatiRiepilogo">
                    <ul>
                      <xsl:for-each select="AliquotaIVA"><li>Aliquota IVA (%): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Natura">
                        <li>Natura operazioni: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'N1'"> (escluse ex art.15)</xsl:when>
                            <xsl:when test=". = 'N2'"> (non soggette)</xsl:when>
                            <xsl:when test=". = 'N2.1'"> (non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72)</xsl:when>
                            <xsl:when test=". = 'N2.2'"> (non soggette - altri casi)</xsl:when>
                            <xsl:when test=". = 'N3'"> (non imponibili)</xsl:when>
                            <xsl:when test=". = 'N3.1'"> (non imponibili - esportazioni)</xsl:when>
                            <xsl:when test=". = 'N3.2'"> (non imponibili - cessioni intracomunitarie)</xsl:when>
                            <xsl:when test=". = 'N3.3'"> (non imponibili - cessioni verso San Marino)</xsl:when>
                            <xsl:when test=". = 'N3.4'"> (non imponibili - operazioni assimilate alle cessioni all'esportazione)</xsl:when>
                            <xsl:when test=". = 'N3.5'"> (non imponibili - a seguito di dichiarazioni d'intento)</xsl:when>
                            <xsl:when test=". = 'N3.6'"> (non imponibili - altre operazioni che non concorrono alla formazione del plafond)</xsl:when>
                            <xsl:when test=". = 'N4'"> (esenti)</xsl:when>
                            <xsl:when test=". = 'N5'"> (regime del margine / IVA non esposta in fattura)</xsl:when>
                            <xsl:when test=". = 'N6'"> (inversione contabile)</xsl:when>
                            <xsl:when test=". = 'N6.1'"> (inversione contabile - cessione di rottami e altri materiali di recupero)</xsl:when>
                            <xsl:when test=". = 'N6.2'"> (inversione contabile - cessione di oro e argento ai sensi della legge 7/2000 nonché di oreficeria usata ad OPO)</xsl:when>
                            <xsl:when test=". = 'N6.3'"> (inversione contabile - subappalto nel settore edile)</xsl:when>
                            <xsl:when test=". = 'N6.4'"> (inversione contabile - cessione di fabbricati)</xsl:when>
                            <xsl:when test=". = 'N6.5'"> (inversione contabile - cessione di telefoni cellulari)</xsl:when>
                            <xsl:when test=". = 'N6.6'"> (inversione contabile - cessione di prodotti elettronici)</xsl:when>
                            <xsl:when test=". = 'N6.7'"> (inversione contabile - prestazioni comparto edile e settori connessi)</xsl:when>
                            <xsl:when test=". = 'N6.8'"> (inversione contabile - operazioni settore energetico)</xsl:when>
                            <xsl:when test=". = 'N6.9'"> (inversione contabile - altri casi)</xsl:when>
                            <xsl:when test=". = 'N7'"> (IVA assolta in altro Stato UE)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="SpeseAccessorie"><li>Spese accessorie: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Arrotondamento"><li>Arrotondamento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="ImponibileImporto"><li>Totale imponibile/importo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="Imposta"><li>Totale imposta: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="EsigibilitaIVA">
                        <li>Esigibilità IVA: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'I'"> (esigibilità immediata)</xsl:when>
                            <xsl:when test=". = 'D'"> (esigibilità differita)</xsl:when>
                            <xsl:when test=". = 'S'"> (scissione dei pagamenti)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="RiferimentoNormativo"><li>Riferimento normativo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <xsl:for-each select="DatiVeicoli">
                    <h3>Dati Veicoli ex art. 38 dl 331/1993</h3>
                    <ul>
                      <xsl:for-each select="Data">
                        <li>Data prima immatricolazione / iscrizione PR: <span><xsl:value-of select="."/></span>
                          <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                        </li>
                      </xsl:for-each>
                      <xsl:for-each select="TotalePercorso"><li>Totale percorso: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <xsl:if test="DatiPagamento">
                    <h3>Dati relativi al pagamento</h3>
                  </xsl:if>
                  <xsl:for-each select="DatiPagamento">
                    <ul>
                      <xsl:for-each select="CondizioniPagamento">
                        <li>Condizioni di pagamento: <span><xsl:value-of select="."/></span>
                          <xsl:choose>
                            <xsl:when test=". = ''"/>
                            <xsl:when test=". = 'TP01'"> (pagamento a rate)</xsl:when>
                            <xsl:when test=". = 'TP02'"> (pagamento completo)</xsl:when>
                            <xsl:when test=". = 'TP03'"> (anticipo)</xsl:when>
                            <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                          </xsl:choose>
                        </li>
                      </xsl:for-each>
                    </ul>
                    <xsl:if test="DettaglioPagamento">
                      <h5>Dettaglio pagamento</h5>
                    </xsl:if>
                    <xsl:for-each select="DettaglioPagamento">
                      <ul>
                        <xsl:for-each select="Beneficiario"><li>Beneficiario del pagamento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ModalitaPagamento">
                          <li>Modalità: <span><xsl:value-of select="."/></span>
                            <xsl:choose>
                              <xsl:when test=". = ''"/>
                              <xsl:when test=". = 'MP01'"> (contanti)</xsl:when>
                              <xsl:when test=". = 'MP02'"> (assegno)</xsl:when>
                              <xsl:when test=". = 'MP03'"> (assegno circolare)</xsl:when>
                              <xsl:when test=". = 'MP04'"> (contanti presso Tesoreria)</xsl:when>
                              <xsl:when test=". = 'MP05'"> (bonifico)</xsl:when>
                              <xsl:when test=". = 'MP06'"> (vaglia cambiario)</xsl:when>
                              <xsl:when test=". = 'MP07'"> (bollettino bancario)</xsl:when>
                              <xsl:when test=". = 'MP08'"> (carta di pagamento)</xsl:when>
                              <xsl:when test=". = 'MP09'"> (RID)</xsl:when>
                              <xsl:when test=". = 'MP10'"> (RID utenze)</xsl:when>
                              <xsl:when test=". = 'MP11'"> (RID veloce)</xsl:when>
                              <xsl:when test=". = 'MP12'"> (RIBA)</xsl:when>
                              <xsl:when test=". = 'MP13'"> (MAV)</xsl:when>
                              <xsl:when test=". = 'MP14'"> (quietanza erario)</xsl:when>
                              <xsl:when test=". = 'MP15'"> (giroconto su conti di contabilità speciale)</xsl:when>
                              <xsl:when test=". = 'MP16'"> (domiciliazione bancaria)</xsl:when>
                              <xsl:when test=". = 'MP17'"> (domiciliazione postale)</xsl:when>
                              <xsl:when test=". = 'MP18'"> (bollettino di c/c postale)</xsl:when>
                              <xsl:when test=". = 'MP19'"> (SEPA Direct Debit)</xsl:when>
                              <xsl:when test=". = 'MP20'"> (SEPA Direct Debit CORE)</xsl:when>
                              <xsl:when test=". = 'MP21'"> (SEPA Direct Debit B2B)</xsl:when>
                              <xsl:when test=". = 'MP22'"> (Trattenuta su somme già riscosse)</xsl:when>
                              <xsl:when test=". = 'MP23'"> (PagoPA)</xsl:when>
                              <xsl:otherwise> (!!! codice non previsto !!!)</xsl:otherwise>
                            </xsl:choose>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="DataRiferimentoTerminiPagamento">
                          <li>Decorrenza termini di pagamento: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="GiorniTerminiPagamento"><li>Termini di pagamento (in giorni): <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="DataScadenzaPagamento">
                          <li>Data scadenza pagamento: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="ImportoPagamento"><li>Importo: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CodUfficioPostale"><li>Codice Ufficio Postale: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CognomeQuietanzante"><li>Cognome del quietanzante: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="NomeQuietanzante"><li>Nome del quietanzante: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CFQuietanzante"><li>CF del quietanzante: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="TitoloQuietanzante"><li>Titolo del quietanzante: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IstitutoFinanziario"><li>Istituto finanziario: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="IBAN"><li>Codice IBAN: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ABI"><li>Codice ABI: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="CAB"><li>Codice CAB: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="BIC"><li>Codice BIC: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="ScontoPagamentoAnticipato"><li>Sconto per pagamento anticipato: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="DataLimitePagamentoAnticipato">
                          <li>Data limite per il pagamento anticipato: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="PenalitaPagamentiRitardati"><li>Penale per ritardato pagamento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                        <xsl:for-each select="DataDecorrenzaPenale">
                          <li>Data di decorrenza della penale: <span><xsl:value-of select="."/></span>
                            <xsl:call-template name="FormatDate"><xsl:with-param name="DateTime" select="."/></xsl:call-template>
                          </li>
                        </xsl:for-each>
                        <xsl:for-each select="CodicePagamento"><li>Codice pagamento: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      </ul>
                    </xsl:for-each>
                  </xsl:for-each>

                  <!-- The attachment's content itself is never put on the page. -->
                  <xsl:if test="Allegati">
                    <h3>Dati relativi agli allegati</h3>
                  </xsl:if>
                  <xsl:for-each select="Allegati">
                    <ul>
                      <xsl:for-each select="NomeAttachment"><li>Nome dell'allegato: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="AlgoritmoCompressione"><li>Algoritmo di compressione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="FormatoAttachment"><li>Formato: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                      <xsl:for-each select="DescrizioneAttachment"><li>Descrizione: <span><xsl:value-of select="."/></span></li></xsl:for-each>
                    </ul>
                  </xsl:for-each>

                  <div class="footer">Versione prodotta con foglio di stile SdI <a href="https://www.fatturapa.gov.it/">www.fatturapa.gov.it</a></div>
                </div>
              </xsl:for-each>
            </div>
          </xsl:for-each>
        </div>
      </body>
    </html>
  </xsl:template>

</xsl:stylesheet>

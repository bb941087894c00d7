#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "amsn/indice/CLista.h"
#include "amsn/indice/CNodo.h"
#include "apoyo.h"
#include "util/CCadena.h"

namespace {

// Wraps a CLista with read helpers that follow the links themselves and leave posicion and actual
// untouched, so looking at the chain never disturbs the state under test.
struct LISTAPRUEBA {
    CLista lista;

    LISTAPRUEBA() = default;
    // Entries go in exactly as listed, so the argument order is the arrival order and not the
    // order of the resulting chain: {"b", 1}, {"a", 2} ends up as a, b.
    LISTAPRUEBA(std::initializer_list<std::pair<const char*, int>> entradas)
    {
        for (const auto& [direccion, imagen] : entradas)
            lista.insertar(new CNodo(direccion, apoyo::imagen(imagen)));
    }
    LISTAPRUEBA(const LISTAPRUEBA&) = delete;
    LISTAPRUEBA& operator=(const LISTAPRUEBA&) = delete;

    std::vector<std::string> direcciones() const
    {
        std::vector<std::string> orden;
        for (CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
            orden.push_back(nodo->contacto);
        return orden;
    }
    // Counts k links from primero and returns null when k is past the end, or when the list is
    // empty. Callers that dereference the result must check the length first.
    CNodo* nodo(size_t k) const
    {
        CNodo* nodo = lista.primero;
        for (size_t i = 0; i < k && nodo; ++i)
            nodo = nodo->sig;
        return nodo;
    }
};

} // namespace

TEST(Insertar, KeepsStrcmpOrderAndMergesRepeatedAddresses)
{
    struct CONTACTO {
        std::string direccion;
        std::vector<int> imagenes;
    };
    struct CASO {
        const char* nombre;
        std::vector<std::pair<std::string, int>> entradas;
        std::vector<CONTACTO> esperado;
    };
    const CASO casos[] = {
        {"b a c", {{"b", 1}, {"a", 2}, {"c", 3}}, {{"a", {2}}, {"b", {1}}, {"c", {3}}}},
        {"descending", {{"c", 1}, {"b", 2}, {"a", 3}}, {{"a", {3}}, {"b", {2}}, {"c", {1}}}},
        {"repeated address", {{"ana@hotmail.com", 3}, {"bob@hotmail.com", 5}, {"ana@hotmail.com", 8}},
         {{"ana@hotmail.com", {3, 8}}, {"bob@hotmail.com", {5}}}},
        {"repeated first contact", {{"a", 4}, {"a", 2}, {"a", 9}}, {{"a", {4, 2, 9}}}},
        {"capitals first", {{"ana@hotmail.com", 1}, {"Ana@hotmail.com", 2}, {"ANA@hotmail.com", 3}},
         {{"ANA@hotmail.com", {3}}, {"Ana@hotmail.com", {2}}, {"ana@hotmail.com", {1}}}},
        {"prefix", {{"ana@hotmail.com", 1}, {"ana", 2}, {"", 3}}, {{"", {3}}, {"ana", {2}}, {"ana@hotmail.com", {1}}}},
        {"bytes above 127 after ascii", {{"\xc3\xb1u@hotmail.com", 1}, {"zz@hotmail.com", 2}},
         {{"zz@hotmail.com", {2}}, {"\xc3\xb1u@hotmail.com", {1}}}},
        {"one contact", {{"ana@hotmail.com", 7}}, {{"ana@hotmail.com", {7}}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        LISTAPRUEBA prueba;
        for (const auto& [direccion, imagen] : caso.entradas)
            prueba.lista.insertar(new CNodo(direccion, apoyo::imagen(imagen)));
        ASSERT_EQ(prueba.direcciones().size(), caso.esperado.size());
        for (size_t k = 0; k < caso.esperado.size(); ++k) {
            const CNodo* nodo = prueba.nodo(k);
            EXPECT_EQ(nodo->contacto, caso.esperado[k].direccion);
            EXPECT_EQ(apoyo::numeros(nodo->imagenes), caso.esperado[k].imagenes);
            EXPECT_EQ(nodo->nimagenes, static_cast<int>(caso.esperado[k].imagenes.size()));
        }
        EXPECT_EQ(prueba.lista.ultimo, static_cast<int>(caso.esperado.size()) - 1);
        EXPECT_EQ(prueba.nodo(caso.esperado.size() - 1)->sig, nullptr);
    }
}

TEST(Insertar, EmptyAndOneContactBothHaveUltimoZero)
{
    LISTAPRUEBA vacia;
    EXPECT_EQ(vacia.lista.primero, nullptr);
    EXPECT_EQ(vacia.lista.ultimo, 0);

    LISTAPRUEBA una{{"ana@hotmail.com", 3}};
    ASSERT_NE(una.lista.primero, nullptr);
    EXPECT_EQ(una.lista.primero->sig, nullptr);
    EXPECT_EQ(una.lista.ultimo, 0);
}

// Thousands of pictures over years, many contacts, arbitrary arrival order: the
// chain must match a plain ordered map, and no picture is lost or capped.
TEST(Insertar, MatchesAnOrderedMapOverManyInsertions)
{
    // The fixed seed repeats the same arrival order on every run with a given standard library, so
    // a failure can be reproduced.
    std::mt19937 azar(12345);
    std::uniform_int_distribution<int> quien(0, 59);
    std::map<std::string, std::vector<int>> referencia;
    LISTAPRUEBA prueba;
    for (int imagen = 1; imagen <= 3000; ++imagen) {
        const int k = quien(azar);
        // A few upper-case twins so that case differences are exercised too.
        const std::string direccion = (k % 7 == 0 ? "C" : "c") + std::to_string(k) + "@hotmail.com";
        referencia[direccion].push_back(imagen);
        prueba.lista.insertar(new CNodo(direccion, apoyo::imagen(imagen)));
    }
    // A single contact that keeps far more than 799 pictures.
    for (int imagen = 3001; imagen <= 4000; ++imagen) {
        referencia["zz@hotmail.com"].push_back(imagen);
        prueba.lista.insertar(new CNodo("zz@hotmail.com", apoyo::imagen(imagen)));
    }

    std::vector<std::string> esperadas;
    // std::map iterates its string keys in unsigned byte order, which matches strcmp for these
    // addresses, so the keys come out in the expected chain order.
    for (const auto& [direccion, imagenes] : referencia)
        esperadas.push_back(direccion);
    EXPECT_EQ(prueba.direcciones(), esperadas);
    EXPECT_EQ(prueba.lista.ultimo, static_cast<int>(referencia.size()) - 1);
    for (CNodo* nodo = prueba.lista.primero; nodo; nodo = nodo->sig) {
        // operator[] would add an empty entry for an unknown address, which is why the map's size
        // is compared before this loop.
        EXPECT_EQ(apoyo::numeros(nodo->imagenes), referencia[nodo->contacto]) << nodo->contacto;
        EXPECT_EQ(nodo->nimagenes, static_cast<int>(nodo->imagenes.size()));
    }
}

TEST(Devsiguiente, GivesTheNextContactAndNullOrTheFirstPastTheLast)
{
    struct CASO {
        const char* nombre;
        std::vector<const char*> contactos;
        int desde; // index of the contact walked from; -1: none
        int modo;
        const char* esperado; // null: no contact
    };
    const CASO casos[] = {
        {"from the first", {"a", "b", "c"}, 0, 0, "b"},
        {"middle", {"a", "b", "c"}, 1, 0, "c"},
        {"at the last contact", {"a", "b", "c"}, 2, 0, nullptr},
        {"one contact", {"a"}, 0, 0, nullptr},
        {"from none", {"a", "b", "c"}, -1, 0, nullptr},
        {"empty list", {}, -1, 0, nullptr},
        {"modo 1 middle", {"a", "b", "c"}, 1, 1, "c"},
        {"modo 1 wraps at the last contact", {"a", "b", "c"}, 2, 1, "a"},
        {"modo 1 one contact", {"a"}, 0, 1, "a"},
        {"modo 1 from none", {"a", "b", "c"}, -1, 1, "a"},
        {"modo 1 empty list", {}, -1, 1, nullptr},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        LISTAPRUEBA prueba;
        for (size_t k = 0; k < caso.contactos.size(); ++k)
            prueba.lista.insertar(new CNodo(caso.contactos[k], apoyo::imagen(static_cast<int>(k) + 1)));
        const CNodo* desde = caso.desde < 0 ? nullptr : prueba.nodo(static_cast<size_t>(caso.desde));
        const CNodo* siguiente = prueba.lista.devsiguiente(desde, caso.modo);
        if (caso.esperado) {
            ASSERT_NE(siguiente, nullptr);
            EXPECT_EQ(siguiente->contacto, caso.esperado);
        } else {
            EXPECT_EQ(siguiente, nullptr);
        }
    }
}

TEST(Devsiguiente, KeepsGivingNullPastTheEnd)
{
    LISTAPRUEBA prueba{{"b", 1}, {"a", 2}, {"c", 3}};
    const CNodo* nodo = prueba.lista.primero;
    std::vector<std::string> vistos;
    for (int paso = 0; paso < 4; ++paso) {
        nodo = prueba.lista.devsiguiente(nodo, 0);
        vistos.push_back(nodo ? nodo->contacto : "(null)");
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"b", "c", "(null)", "(null)"}));

    // modo 1 goes round and round.
    vistos.clear();
    nodo = prueba.lista.primero;
    for (int paso = 0; paso < 5; ++paso) {
        nodo = prueba.lista.devsiguiente(nodo, 1);
        vistos.push_back(nodo->contacto);
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"b", "c", "a", "b", "c"}));
}

TEST(Buscar, FindsTheExactAddressAndItsPosition)
{
    LISTAPRUEBA prueba{{"bob@hotmail.com", 1}, {"ana@hotmail.com", 3}, {"carl@hotmail.es", 5}};
    struct CASO {
        const char* direccion;
        int posicion;
    };
    const CASO casos[] = {{"ana@hotmail.com", 0}, {"bob@hotmail.com", 1}, {"carl@hotmail.es", 2}};
    for (const CASO& caso : casos) {
        int posicion = 1 - caso.posicion; // anything else than the answer
        const CNodo* destino = nullptr;
        const CNodo* hallado = prueba.lista.buscar(CCadena(caso.direccion), 1, &destino, &posicion);
        ASSERT_NE(hallado, nullptr) << caso.direccion;
        EXPECT_EQ(hallado->contacto, caso.direccion);
        EXPECT_EQ(destino, hallado);
        EXPECT_EQ(posicion, caso.posicion);
    }
}

TEST(Buscar, LeavesDestinoAndPosicionAloneWhenNotFound)
{
    LISTAPRUEBA llena{{"bob@hotmail.com", 1}, {"ana@hotmail.com", 3}};
    LISTAPRUEBA vacia;
    const char* ausentes[] = {"Ana@hotmail.com", "ana@hotmail.co", "ana@hotmail.com ", "", "zed@hotmail.com"};
    for (LISTAPRUEBA* prueba : {&llena, &vacia}) {
        for (const char* direccion : ausentes) {
            int posicion = 1;
            CNodo centinela("centinela", apoyo::imagen(0));
            const CNodo* destino = &centinela;
            EXPECT_EQ(prueba->lista.buscar(CCadena(direccion), 1, &destino, &posicion), nullptr) << direccion;
            EXPECT_EQ(destino, &centinela) << direccion;
            EXPECT_EQ(posicion, 1) << direccion;
        }
    }
}

TEST(Nombres, TracesEachContactAndEndsTheTableWithNull)
{
    struct CASO {
        const char* nombre;
        std::vector<const char*> contactos;
        std::vector<std::string> filas;
        std::string traza;
    };
    const CASO casos[] = {
        {"empty", {}, {}, ""},
        {"one", {"ana@hotmail.com"}, {"ana@hotmail.com"}, "cargado 0 ana@hotmail.com\n"},
        {"several",
         {"carl@hotmail.es", "ana@hotmail.com", "bob@hotmail.com", "ana@hotmail.com"},
         {"ana@hotmail.com", "bob@hotmail.com", "carl@hotmail.es"},
         "cargado 0 ana@hotmail.com\n"
         "cargado 1 bob@hotmail.com\n"
         "cargado 2 carl@hotmail.es\n"},
        {"empty address", {"", "ana@hotmail.com"}, {"", "ana@hotmail.com"},
         "cargado 0 \ncargado 1 ana@hotmail.com\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        LISTAPRUEBA prueba;
        for (size_t k = 0; k < caso.contactos.size(); ++k)
            prueba.lista.insertar(new CNodo(caso.contactos[k], apoyo::imagen(static_cast<int>(k) + 1)));
        apoyo::CAPTURA captura;
        apoyo::RASTRO rastro;
        const TABLANOMBRES tabla = prueba.lista.nombres(&rastro);
        EXPECT_EQ(captura.salida(), "") << "traced to its front end, never printed";
        EXPECT_EQ(tabla.nfilas(), caso.filas.size());
        for (size_t k = 0; k < caso.filas.size(); ++k) {
            ASSERT_NE(tabla[k], nullptr) << k;
            EXPECT_EQ(tabla[k], caso.filas[k]);
        }
        EXPECT_EQ(tabla[caso.filas.size()], nullptr);
        EXPECT_EQ(rastro.lineas, caso.traza);
        EXPECT_EQ(captura.errores(), "");
    }
}

TEST(Nombres, RowsAreCopiesCutAtTheirCapacity)
{
    const std::string larga(300, 'x');
    LISTAPRUEBA prueba{{larga.c_str(), 1}, {"ana@hotmail.com", 2}};
    apoyo::RASTRO rastro;
    const TABLANOMBRES tabla = prueba.lista.nombres(&rastro);
    EXPECT_EQ(tabla[0], std::string("ana@hotmail.com"));
    EXPECT_NE(tabla[0], prueba.lista.primero->contacto.c_str());
    EXPECT_EQ(tabla[1], std::string(254, 'x'));
    EXPECT_EQ(tabla[2], nullptr);
    // The trace shows the contact as it is.
    EXPECT_EQ(rastro.lineas, "cargado 0 ana@hotmail.com\ncargado 1 " + larga + "\n");
}
